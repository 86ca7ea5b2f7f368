// The sensitivity-dependent parameters of an EC223 develop: the Pony filter's switch by the
// light, the noise-reduction, jaggy and Pony settings of the automatic sensitivities by the
// colour record's sensitivity value, offsets by the shot and the user's level, and the green
// level code re-encoded for each white-balance channel. Every table is tuningA data.
#pragma once

#include <stdint.h>

#include "qlEC223DevelopElements.h"
#include "qlEC223DevelopInfo.h"
#include "qlEC223UserParams.h"

namespace ec223 {

// Rule A over six keys and values: the first value below the first key, the last from the last
// key on, straight lines between.
int32_t qlInterpRuleA(const int32_t* keys, const int32_t* values, int32_t x);
// Rule B over n keys: the first value below the second key, the last from the last key on.
int32_t qlInterpRuleB(const int32_t* keys, const int32_t* values, int32_t n, int32_t x);

// The decoded level of a code (range u 0 ... 3, step a 0 ... 3, mantissa m).
int32_t qlDecodeLevel(int32_t u, int32_t a, int32_t m);

// Whether the light sum reaches the Pony switch's threshold of the record kind and ISO code; 96
// for a kind or code outside the table.
int32_t qlTestLevelThreshold(int16_t isoCode, int32_t levelSum, int32_t kind, int32_t* on);

// The green level code of the column re-encoded for the red, green and blue gains, with their
// reciprocals; 96 when the result is not valid or the green code is out of its ranges.
int32_t qlEncodeChannelLevels(const qlWbResult& result, int32_t* isoParams);

// The whole refinement of the sensitivity column (developParams 0 ... 382). 0 or 96.
int32_t qlApplySensitivityParams(const uint8_t* wbData, const qlEC223UserParams& user, const qlVK2developInfo& info,
                                 int32_t levelSum, int32_t* developParams);

}  // namespace ec223
