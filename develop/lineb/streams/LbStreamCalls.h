// Calls on client streams that tolerate missing callbacks, exact transfers, and the pixel
// helpers of the develop and rotation paths.
#pragma once

#include <cstdint>

#include "qllStream.h"

namespace devlibb {

// Status 0, then the callback's result; without the callback the mode (open) or code
// (progress) comes back.
int32_t qlStreamOpen(qllStream* stream, uint16_t mode, qllStatus* status);
void qlStreamClose(qllStream* stream, qllStatus* status);
int32_t qlStreamProgress(qllStream* stream, uint16_t code, qllStatus* status);

// Exactly count bytes, or base | 0xA7 (read) / base | 0xA8 (write) for a short transfer; a
// callback's own status passes unchanged; a missing callback is base | 0xA7 / 0xA8 too.
void qlReadExact(qllStream* stream, void* buffer, uint32_t count, int32_t base, qllStatus* status);
void qlWriteExact(qllStream* stream, const void* buffer, uint32_t count, int32_t base, qllStatus* status);

uint32_t qlGetBlockSize(const void* block);

// Packed 24-bit RGB turned: 1 a quarter turn clockwise, 2 a half turn, 3 a quarter turn
// counter-clockwise, anything else copied.
void qlRotateRgb(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height, int16_t turn);

// Bilinear resampling of packed RGB pixels, one step for rows and columns.
void qlResample12BitRgb(uint16_t* destination, int32_t dw, int32_t dh, const uint16_t* source, int32_t sw,
                        int32_t sh);
void qlResample8BitRgb(uint8_t* destination, int32_t dw, int32_t dh, const uint8_t* source, int32_t sw, int32_t sh);

}  // namespace devlibb
