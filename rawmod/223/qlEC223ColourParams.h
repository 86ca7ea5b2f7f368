// The colour-parameter block of an EC223 develop (29 words): the colour matrix of the picture's
// white point blended from the tuning's matrix rows, the colour offsets of the light level, and
// the headroom of the white-balance gains.
#pragma once

#include <stdint.h>

#include "qlEC223DevelopInfo.h"
#include "qlEC223DevelopParams.h"
#include "qlEC223UserParams.h"

namespace ec223 {

enum { QL_EC223_COLOUR_PARAMS = 29, QL_EC223_MATRIX_ROW = 22 };

// Elements 26 ... 28: the headroom of the red, mean green and blue gains. 96 when the result is
// not valid.
int32_t qlComputeGainHeadroom(const qlWbResult& result, int32_t* colourParams);

// Row A at ka, row B at kb, between them weighted and rounded half away from zero.
void qlBlendRows(const int32_t* a, const int32_t* b, int32_t ka, int32_t kb, int32_t x, int32_t* out);

// Elements 0 ... 25 from the matrix rows of tuningC at the white point's temperature and tint.
// 0, or 98 without tuningC; 96 for breakpoints that do not ascend where a blend needs them.
int32_t qlInterpolateColourMatrix(const qlEC223UserParams& user, const qlParamSource& source,
                                  const qlVK2developInfo& info, int32_t* colourParams);

// Adds the colour record's offsets and the tuning's offset row of the light level to elements
// 12 ... 19. 0, or 98 without tuningC.
int32_t qlAddColourOffsets(const uint8_t* wbData, int32_t levelSum, const qlParamSource& source,
                           int32_t* colourParams);

// The fixed matrix of the monochrome effect (4) over elements 0 ... 19 and 23 ... 25. 0, or 98.
int32_t qlLoadFixedColourMatrix(const qlParamSource& source, int32_t* colourParams);

}  // namespace ec223
