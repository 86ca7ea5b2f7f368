// The small image records of the image-handling stack's interfaces: a size, an inclusive
// rectangle, the develop region with its output size, and the control point of the tone curves. None carries a pointer, so each keeps its byte layout exactly.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct qlSize {
    int32_t width;
    int32_t height;
} qlSize;

// Inclusive on every side.
typedef struct qlRect {
    int32_t left;
    int32_t right;
    int32_t top;
    int32_t bottom;
} qlRect;

// Develop region and output size: an inclusive rectangle, the scale in 1/4096 and the size
// written by the develop library. The rectangle is in pixels of the developed picture at the
// region's scale, counted from its top-left corner; right or bottom 0 means the whole picture.
typedef struct qlDevT_Dimension {
    int32_t left;
    int32_t right;
    int32_t top;
    int32_t bottom;
    int32_t scale;
    int32_t width;
    int32_t height;
} qlDevT_Dimension;

#pragma pack(push, 2)
// A tone-curve point on the curve's own scale.
typedef struct qlDevT_Point {
    uint16_t x;
    uint16_t y;
} qlDevT_Point;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(qlSize) == 8, "size record");
static_assert(sizeof(qlRect) == 16, "rectangle record");
static_assert(offsetof(qlRect, right) == 4 && offsetof(qlRect, top) == 8, "rectangle record");
static_assert(sizeof(qlDevT_Dimension) == 28, "dimension record");
static_assert(offsetof(qlDevT_Dimension, scale) == 16, "dimension record");
static_assert(sizeof(qlDevT_Point) == 4, "tone-curve point");
#endif

#ifdef __cplusplus
}
#endif
