// The module's AWB library as the develop's white-balance preparation calls it: one
// AwbLibrary, placed in the state block of the preparation, behind the module-side driver
// functions. A module names kAwbWhiteBalance<its scramble key> in its profile; the key
// unscrambles the camera's white sample.
#pragma once

#include <stdint.h>

#include "develop/qlWhiteBalanceLibrary.h"

namespace awbdriver {

extern const uint32_t kStateBytes;
int32_t SetupGeometry(void* state, const qlVKFdevelopInfo* info, qlAwbGeometry* out);
int32_t MeasureBlackLevel(void* state, qlAwbGeometry* geometry, const qlVKFdevelopInfo* info, qllStream* plane,
                          int32_t sums[4], int32_t counts[4]);
int32_t SetParameters(void* state, const qlVKFdevelopInfo* info, const int32_t sums[4], const int32_t counts[4],
                      int32_t setting);
int32_t IntegrateBlocks(void* state, qlAwbGeometry* geometry, const qlVKFdevelopInfo* info, qllStream* plane,
                        const int32_t sums[4], const int32_t counts[4], int32_t setting, uint8_t* workArea);
int32_t SubtractBlackLevel(void* state, qlAwbGeometry* geometry, const qlVKFdevelopInfo* info, qllStream* plane,
                           const int32_t sums[4], const int32_t counts[4]);
int32_t SetWbMode(void* state, int32_t setting);
int32_t SetMatrixOption(void* state, int32_t option);
int32_t Evaluate(uint32_t key, void* state, qllStream* plane, qlAwbGeometry* geometry, const qlVKFdevelopInfo* info,
                 int16_t* wbResult, const uint8_t* body, uint8_t* workArea);
int32_t ColourResult(void* state, const int32_t gains[4], int16_t result[29]);
int32_t Release(void* state);

template <uint32_t Key>
int32_t EvaluateWithKey(void* state, qllStream* plane, qlAwbGeometry* geometry, const qlVKFdevelopInfo* info,
                        int16_t* wbResult, const uint8_t* body, uint8_t* workArea)
{
    return Evaluate(Key, state, plane, geometry, info, wbResult, body, workArea);
}

}  // namespace awbdriver

template <uint32_t Key>
inline const qlWhiteBalanceLibrary kAwbWhiteBalance = {
    awbdriver::kStateBytes,          &awbdriver::SetupGeometry,   &awbdriver::MeasureBlackLevel,
    &awbdriver::SetParameters,       &awbdriver::IntegrateBlocks, &awbdriver::SubtractBlackLevel,
    &awbdriver::SetWbMode,           &awbdriver::SetMatrixOption, &awbdriver::EvaluateWithKey<Key>,
    &awbdriver::ColourResult,        &awbdriver::Release,
};
