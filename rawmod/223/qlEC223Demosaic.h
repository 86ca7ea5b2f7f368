// The module's demosaicing: the quick four-plane interpolation and the chroma median of the
// framework with this module's settings and planes, its own activity map (horizontal and
// vertical activity beside their difference) and its own demosaicing stage, whose blend and
// colour-difference choice end in planes 7 and 8.
#pragma once

#include <vector>

#include "qlEC223DevelopElements.h"
#include "stages/qlDirectionWeights.h"
#include "stages/qlcHokan_VH.h"
#include "stages/qlcMedianProc.h"

namespace ec223 {

class qlEC223Hokan_VH : public ::qlcHokan_VH {
public:
    using ::qlcHokan_VH::qlcHokan_VH;

protected:
    int32_t ExchangeThreshold(int32_t* threshold) const override;
};

// Not the framework's activity map: the two activities beside their difference, in three planes,
// from the area's third column on.
class qlEC223ThreePlaneMakeVHDiffProc : public qlcImgProc {
public:
    static constexpr int32_t kKind = 4;
    qlEC223ThreePlaneMakeVHDiffProc(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;
};

// Not the framework's demosaicing: its settings come from the develop parameters and its
// colour-difference choice goes to planes 7 and 8, leaving planes 1 and 2 as interpolated.
class qlEC223ChoicePlanesHokanProc : public qlcImgProc {
public:
    static constexpr int32_t kKind = 2;
    qlEC223ChoicePlanesHokanProc(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    qlcImgData* GetOutData7() const { return Plane(7); }
    qlcImgData* GetOutData8() const { return Plane(8); }

    int32_t InterpolateVertical5(int32_t first, int32_t last);
    int32_t SmoothPlanes56(int32_t first, int32_t last);
    int32_t InterpolatePlanes78(int32_t first, int32_t last);
    int32_t InterpolateHorizontal(int32_t first, int32_t last);
    int32_t BlendByDirection(int32_t first, int32_t last);
    int32_t ChooseColourDiff(int32_t first, int32_t last);

private:
    // The nine planes' lines at offset l; false when one is missing.
    bool PlaneLines(int32_t l, int32_t* p[9]);
    qlDirectionWeights m_weights;
    bool m_weightsTried = false;
    std::vector<int32_t> m_row;  // a plane's line before an in-place pass
};

class qlEC223CrCbMedianProc : public ::qlcCrCbMedianProc {
public:
    using ::qlcCrCbMedianProc::qlcCrCbMedianProc;

protected:
    ChromaSource Source() const override { return {qlEC223ChoicePlanesHokanProc::kKind, {7, 8}}; }
};

}  // namespace ec223
