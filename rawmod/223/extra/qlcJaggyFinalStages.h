// The end of the stair-step reduction: the replacement detail along the edge (a tone difference
// along the edge's diagonal and a cored, level-weighted sharpening term across it), and the
// final luminance, a base tone of the low-pass colour plus the detail of the full-resolution
// colour, the detail partly replaced inside the areas the detectors mark.
#pragma once

#include "extra/qlcJaggyBaseStages.h"

namespace ec223 {

constexpr int32_t kJaggyToneEntries = 32768;
constexpr int32_t kJaggyCoringEntries = 131072;

// The seven-segment tone curve of thirteen values (their low 16 bits) at a 15-bit level, before
// any limit.
int64_t qlSevenSegmentTone(const int32_t (&curve)[13], int32_t i);
// The base tone curve of 47 values at a 15-bit level, 0 ... 8191.
int32_t qlBaseTone(const int32_t (&curve)[47], int32_t a);
// The coring curve of ten values; only the table's own entries are written, whatever the ends.
void qlBuildJaggyCoring(const int32_t (&curve)[10], int32_t* table);
// A level gain table of eleven values under the common gain G.
void qlBuildJaggyLevelGain(const int32_t (&curve)[11], int32_t G, int32_t* table);

class qlcJaggy_SWY_OG_Rate_APCProc : public qlEC223ExtraStage {
public:
    qlcJaggy_SWY_OG_Rate_APCProc(const char* name, qlcImgLayout layout, int32_t sampleSize)
        : qlEC223ExtraStage(name, 1, layout, sampleSize, 1, kKindJaggy_SWY_OG_Rate_APC)
    {
    }
    int32_t ProcessLines(int32_t first, int32_t last) override;
    // The exposure factors: gain, level gain, sharpening and threshold factors; false outside
    // -64 ... 64.
    struct Exposure {
        double g, g1024;
        int64_t Es, Et;
    };
    static bool ExposureOf(int32_t e, Exposure* out);

private:
    int32_t BuildTables();
    qlTable<uint16_t> m_rateTone;
    qlTable<int32_t> m_coring, m_posGain, m_negGain;
};

class qlcJaggyProc : public qlEC223ExtraStage {
public:
    qlcJaggyProc(const char* name, qlcImgLayout layout, int32_t sampleSize)
        : qlEC223ExtraStage(name, 1, layout, sampleSize, 1, kKindJaggy)
    {
    }
    int32_t ProcessLines(int32_t first, int32_t last) override;

private:
    qlTable<uint16_t> m_baseTone;
    qlTable<int32_t> m_detailTone;
};

}  // namespace ec223
