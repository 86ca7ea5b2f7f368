// The front of the EC223 develop export: the mode word, the argument checks, the develop region
// and the nearest-neighbour resampling of the small develops made at scale 512.
#pragma once

#include <stdint.h>

#include "qlDevelopRecords.h"
#include "qllStream.h"

class qlcRawInfo;

namespace ec223 {

constexpr int32_t kFrameWidth = 4000, kFrameHeight = 3000;

// A develop region: the rectangle (output pixels at the scale, inclusive), the scale in 1/4096
// and the size the develop produced.
struct qlDevT_Dimension {
    int32_t left, right, top, bottom, scale, outWidth, outHeight;
};

// The region of a develop from the caller's rectangle (kind 2; none for the other kinds): a
// scale of 0 is full size, a bottom of 0 the whole frame at the scale.
qlDevT_Dimension qlDevelopRegion(const qlcDevelopRequest* given);

// The frame's size at a scale, rounded to the nearest pixel.
int32_t qlScaledSide(int32_t side, int32_t scale);

// Each target pixel (i, j) is the source pixel at row and column trunc(i x step) and
// trunc(j x step) of packed RGB rows srcWidth pixels long, pixelBytes a pixel (3 for 8-bit
// samples, 6 for 16-bit); the source height is not consulted. Always 0.
int32_t qlResampleNearestRGB(int32_t srcWidth, int32_t srcHeight, int32_t dstWidth, int32_t dstHeight, double step,
                             const uint8_t* src, uint8_t* dst, int32_t pixelBytes);

// A white-balance record of version 3 or below carries no value at its byte 688; the develop
// gives it the camera's (0x195000).
void qlMendWbData(uint8_t* wbData);

struct qlEC223Develops;

// VORud_DevelopEC223 over the given develops (the module's own: kEC223Develops).
int32_t qlDevelopEC223With(const qlEC223Develops& develops, qlcRawInfo* raw, uint32_t mode, qlcDevelopRequest request,
                           uint8_t outputKind, qlcDevelopParams* params, qllStream* out);

// VORud_DevelopEC223.
int32_t qlDevelopEC223(qlcRawInfo* raw, uint32_t mode, qlcDevelopRequest request, uint8_t outputKind,
                       qlcDevelopParams* params, qllStream* out);

}  // namespace ec223
