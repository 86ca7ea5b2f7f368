// Bounded string helpers. They refuse rather than cut: a refused call leaves the destination
// exactly as it was.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    QL_STR_OK = 0,
    QL_STR_BAD_SIZE = 96,
    QL_STR_NULL_POINTER = 98,
    QL_STR_DOES_NOT_FIT = 100
};

// Copies src with its terminator; 100 when strlen(src) is not below capacity.
int qlStrCopy(char* dst, uint32_t capacity, const char* src);
// Appends src; 100 when strlen(dst) + strlen(src) + 1 > capacity, or when dst holds no
// terminator within capacity.
int qlStrAppend(char* dst, uint32_t capacity, const char* src);
// The "%d" text of value, cut to size - 1 characters; 96 when size is below 2 or above 36.
// The third parameter is not read.
int qlIntToStr(int32_t value, char* buffer, uint32_t unused, uint32_t size);
// Multiplies each of the four fields by 4 in place; always 0.
int qlScaleRect4(int32_t rect[4]);

#ifdef __cplusplus
}
#endif
