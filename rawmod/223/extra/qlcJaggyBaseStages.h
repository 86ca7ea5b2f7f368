// The base planes of the stair-step reduction: low-pass red, green and blue with black level and
// exposure applied, and the 10-bit level that indexes every level-dependent table of the family,
// among them the level weight table built here.
#pragma once

#include "colour/qlColourStage.h"
#include "extra/qlEC223ExtraStage.h"

namespace ec223 {

constexpr int32_t kLevelWeightEntries = 1024;

// The level weight table from the eleven values of its curve.
void qlBuildLevelWeightTable(const int32_t (&curve)[11], int32_t* table);

// (v + 1023) >> k for negative v, v >> k otherwise.
inline int64_t qlLevelShift(int64_t v, int32_t k)
{
    return v < 0 ? (v + 1023) >> k : v >> k;
}

class qlcJaggy_DC_BASW_OGProc : public qlEC223ExtraStage {
public:
    qlcJaggy_DC_BASW_OGProc(const char* name, qlcImgLayout layout, int32_t sampleSize)
        : qlEC223ExtraStage(name, 3, layout, sampleSize, 7, kKindJaggy_DC_BASW_OG)
    {
    }
    int32_t ProcessLines(int32_t first, int32_t last) override;
    // The exposure gain of an exposure setting in 1/32 stops, at most a doubling; false outside
    // -64 ... 64.
    static bool ExposureGain(int32_t exposure, double* gain);

private:
    int32_t SumsAndLevel(int32_t first, int32_t last);
    int32_t LowPass(int32_t first, int32_t last);
};

// A stair-step stage with its own copy of the level weight table, built at the first call that
// finds its inputs.
class qlJaggyLevelStage : public qlEC223ExtraStage {
public:
    using qlEC223ExtraStage::qlEC223ExtraStage;

protected:
    int32_t HoldLevelTable();
    int32_t LevelWeight(int32_t level) const { return m_levelWeights[qlClamp(level, 0, kLevelWeightEntries - 1)]; }

private:
    qlTable<int32_t> m_levelWeights;
};

}  // namespace ec223
