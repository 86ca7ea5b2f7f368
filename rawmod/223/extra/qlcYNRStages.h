// Luminance noise reduction on the mosaic: an edge signal of the green, the line's colours
// interpolated along it, and the mix that smooths them along the columns and cores each noisy
// signal against its smoothed version by level-dependent thresholds, letting strong edges
// through unchanged.
#pragma once

#include "colour/qlColourStage.h"
#include "extra/qlEC223ExtraStage.h"

namespace ec223 {

using qlcYNRedgeSigProc = qlEC223KernelStage<qlEC223ExtraStage, kKindYNRedgeSig, 5, 2>;
template <>
int32_t qlcYNRedgeSigProc::ProcessLines(int32_t first, int32_t last);

using qlcYNRhFilProc = qlEC223KernelStage<qlEC223ExtraStage, kKindYNRhFil, 1, 3>;
template <>
int32_t qlcYNRhFilProc::ProcessLines(int32_t first, int32_t last);

class qlcYNRmixKDetProc : public qlEC223ExtraStage {
public:
    static constexpr int32_t kEntries = 1024;
    qlcYNRmixKDetProc(const char* name, qlcImgLayout layout, int32_t sampleSize)
        : qlEC223ExtraStage(name, 7, layout, sampleSize, 9, kKindYNRmixKDet)
    {
    }
    int32_t ProcessLines(int32_t first, int32_t last) override;
    qlcImgData* GetOutData7() const { return Plane(7); }
    qlcImgData* GetOutData8() const { return Plane(8); }
    // The tables once a call built them: coring of green, red, blue (0, 1, 2), edge threshold (3).
    const int32_t* Table(int which) const;

private:
    int32_t BuildTables();
    int32_t SmoothAndLevel(int32_t first, int32_t last);
    int32_t Mix(int32_t first, int32_t last);
    qlTable<int32_t> m_coreG, m_coreR, m_coreB, m_edge;
};

}  // namespace ec223
