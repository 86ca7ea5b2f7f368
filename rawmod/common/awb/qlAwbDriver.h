// The module's AWB library as the develop's white-balance preparation calls it: one
// AwbLibrary, placed in the state block of the preparation, behind the module-side driver
// functions. A module names kAwbWhiteBalance<its scramble key, its library generation> in its
// profile; the key unscrambles the camera's white sample.
#pragma once

#include <stdint.h>

#include "awb/AwbGeneration.h"
#include "develop/qlWhiteBalanceLibrary.h"

class AwbLibrary;

namespace awbdriver {

extern const uint32_t kStateBytes;
extern const uint32_t kWorkBytes;
int32_t SetupGeometry(const AwbGeneration& g, void* state, const qlDevelopInfo* info, qlAwbGeometry* out);
int32_t MeasureBlackLevel(void* state, qlAwbGeometry* geometry, const qlDevelopInfo* info, qllStream* plane,
                          int32_t sums[4], int32_t counts[4]);
int32_t SetParameters(const AwbGeneration& g, void* state, const qlDevelopInfo* info, const int32_t sums[4],
                      const int32_t counts[4], int32_t setting);
int32_t IntegrateBlocks(const AwbGeneration& g, void* state, qlAwbGeometry* geometry, const qlDevelopInfo* info,
                        qllStream* plane, const int32_t sums[4], const int32_t counts[4], int32_t setting,
                        uint8_t* workArea);
int32_t SubtractBlackLevel(void* state, qlAwbGeometry* geometry, const qlDevelopInfo* info, qllStream* plane,
                           const int32_t sums[4], const int32_t counts[4]);
int32_t SetWbMode(const AwbGeneration& g, void* state, int32_t setting);
int32_t SetMatrixOption(const AwbGeneration& g, void* state, int32_t option);
int32_t Evaluate(const AwbGeneration& g, uint32_t key, void* state, qllStream* plane, qlAwbGeometry* geometry,
                 const qlDevelopInfo* info, int16_t* wbResult, const uint8_t* body, uint8_t* workArea);
int32_t ColourResult(const AwbGeneration& g, void* state, const int32_t gains[4], int16_t result[29]);
int32_t Release(const AwbGeneration& g, void* state);
// The library the state block of a preparation holds, made on first use: for a module whose
// driver does more with it than the functions above.
AwbLibrary& LibraryIn(const AwbGeneration& g, void* state);

// The driver's functions for one module: its scramble key and its library generation.
template <uint32_t Key, const AwbGeneration& G>
struct Binding {
    static int32_t SetupGeometry(void* s, const qlDevelopInfo* i, qlAwbGeometry* o)
    {
        return awbdriver::SetupGeometry(G, s, i, o);
    }
    static int32_t SetParameters(void* s, const qlDevelopInfo* i, const int32_t sums[4], const int32_t counts[4],
                                 int32_t setting)
    {
        return awbdriver::SetParameters(G, s, i, sums, counts, setting);
    }
    static int32_t IntegrateBlocks(void* s, qlAwbGeometry* geometry, const qlDevelopInfo* i, qllStream* plane,
                                   const int32_t sums[4], const int32_t counts[4], int32_t setting, uint8_t* work)
    {
        return awbdriver::IntegrateBlocks(G, s, geometry, i, plane, sums, counts, setting, work);
    }
    static int32_t SetWbMode(void* s, int32_t setting) { return awbdriver::SetWbMode(G, s, setting); }
    static int32_t SetMatrixOption(void* s, int32_t option) { return awbdriver::SetMatrixOption(G, s, option); }
    static int32_t Evaluate(void* s, qllStream* plane, qlAwbGeometry* geometry, const qlDevelopInfo* i,
                            int16_t* wbResult, const uint8_t* body, uint8_t* work)
    {
        return awbdriver::Evaluate(G, Key, s, plane, geometry, i, wbResult, body, work);
    }
    static int32_t ColourResult(void* s, const int32_t gains[4], int16_t result[29])
    {
        return awbdriver::ColourResult(G, s, gains, result);
    }
    static int32_t Release(void* s) { return awbdriver::Release(G, s); }
};

}  // namespace awbdriver

template <uint32_t Key, const AwbGeneration& G>
inline const qlWhiteBalanceLibrary kAwbWhiteBalance = {
    awbdriver::kStateBytes,
    &awbdriver::Binding<Key, G>::SetupGeometry,
    &awbdriver::MeasureBlackLevel,
    &awbdriver::Binding<Key, G>::SetParameters,
    &awbdriver::Binding<Key, G>::IntegrateBlocks,
    &awbdriver::SubtractBlackLevel,
    &awbdriver::Binding<Key, G>::SetWbMode,
    &awbdriver::Binding<Key, G>::SetMatrixOption,
    &awbdriver::Binding<Key, G>::Evaluate,
    &awbdriver::Binding<Key, G>::ColourResult,
    &awbdriver::Binding<Key, G>::Release,
    awbdriver::kWorkBytes,
};
