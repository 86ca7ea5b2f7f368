// The short FIR filters of the develop paths: horizontal ones along a line and vertical ones
// across the lines of a line-queue window (entries counted from the oldest line). Kernels are
// signed 32-bit taps, sums signed 32-bit; each filter states its scaling, its clamp, the centres
// it computes and what it writes at the line ends. Unclamped results keep their low 16 bits.
#pragma once

#include <stdint.h>

#include "qlP01LineQueue.h"

namespace p01 {

// The divisor of a code: set A (0 ... 4 are powers of two, any other code divides by itself) and
// set B (1 ... 5 are powers of two, any other code divides by 1).
int32_t VkfPlay_DivisorA(int32_t code);
int32_t VkfPlay_DivisorB(int32_t code);

// Horizontal filters: source, destination, length n, kernel (and a code or shift).
void VkfPlay_HFilter9(const int16_t* src, int16_t* dst, uint16_t n, const int32_t* kernel);
void VkfPlay_HFilter5Level(const uint16_t* src, int16_t* dst, uint16_t n, const int32_t* kernel);
void VkfPlay_HFilter5(const int16_t* src, int16_t* dst, uint16_t n, const int32_t* kernel);
void VkfPlay_HFilter7(const uint16_t* src, int16_t* dst, uint16_t n, const int32_t* kernel);
void VkfPlay_HFilter7Div(const int16_t* src, int16_t* dst, uint16_t n, const int32_t* kernel, int32_t code);
void VkfPlay_HFilter9Div(const int16_t* src, int16_t* dst, uint16_t n, const int32_t* kernel, int32_t code);
void VkfPlay_HFilter11Shift(const int16_t* src, int16_t* dst, uint16_t n, const int32_t* kernel, int32_t shift);
void VkfPlay_HSmooth121(const uint16_t* src, int16_t* dst, uint16_t n);

// Vertical filters over a window of line pointers (7 or 9 lines, oldest first).
void VkfPlay_VFilter7(const uint16_t* const* window, int16_t* dst, uint16_t n, const int32_t* kernel);
void VkfPlay_VFilter9(const int16_t* const* window, int16_t* dst, uint16_t n, const int32_t* kernel);
void VkfPlay_VFilter7Mid(const uint16_t* const* window, int16_t* dst, uint16_t n, const int32_t* kernel);
void VkfPlay_VFilter7MidDiv(const uint16_t* const* window, int16_t* dst, uint16_t n, const int32_t* kernel,
                            int32_t code);
void VkfPlay_VFilter7Div(const uint16_t* const* window, int16_t* dst, uint16_t n, const int32_t* kernel,
                         int32_t code);

// The same over the window of a queue of 7 (VFilter7) or 9 lines.
void VkfPlay_QueueVFilter7(const VkfPlay_LineQueue* queue, int16_t* dst, uint16_t n, const int32_t* kernel);
void VkfPlay_QueueVFilter9(const VkfPlay_LineQueue* queue, int16_t* dst, uint16_t n, const int32_t* kernel);
void VkfPlay_QueueVFilter7Mid(const VkfPlay_LineQueue* queue, int16_t* dst, uint16_t n, const int32_t* kernel);
void VkfPlay_QueueVFilter7MidDiv(const VkfPlay_LineQueue* queue, int16_t* dst, uint16_t n, const int32_t* kernel,
                                 int32_t code);
void VkfPlay_QueueVFilter7Div(const VkfPlay_LineQueue* queue, int16_t* dst, uint16_t n, const int32_t* kernel,
                              int32_t code);

}  // namespace p01
