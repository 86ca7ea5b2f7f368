// The module's demosaicing: the quick four-plane interpolation and the chroma median of the
// framework with this module's settings and planes, its own activity map (horizontal and
// vertical activity beside their difference) and its own demosaicing stage, whose blend and
// colour-difference choice end in planes 7 and 8.
#pragma once

#include <vector>

#include "stages/qlDirectionWeights.h"
#include "stages/qlcHokan_VH.h"
#include "stages/qlcMedianProc.h"

namespace ec223 {

// Develop parameters of the demosaicing and filter stages.
enum : int32_t {
    kAfLevelOff = 0,
    kAfGainShift0 = 1,
    kAfGainThreshold0 = 2,
    kHokanLevelOff = 3,
    kHokanBlendShift = 4,
    kHokanBlendStart = 5,
    kAfGainShift1 = 7,
    kAfGainThreshold1 = 8,
    kVhSwapThreshold = 9,
    kVerLpfSelect = 15,
    kVerLpf2Select = 16,
    kAfHokanSelect = 18,
    kVhSwapOn = 633,
};

class qlEC223Hokan_VH : public ::qlcHokan_VH {
public:
    using ::qlcHokan_VH::qlcHokan_VH;

protected:
    int32_t ExchangeThreshold(int32_t* threshold) const override;
};

class qlEC223MakeVHDiffProc : public qlcImgProc {
public:
    static constexpr int32_t kKind = 4;
    qlEC223MakeVHDiffProc(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;
};

class qlEC223HokanProc : public qlcImgProc {
public:
    static constexpr int32_t kKind = 2;
    qlEC223HokanProc(const char* name, qlcImgLayout layout, int32_t sampleSize);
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
    ChromaSource Source() const override { return {qlEC223HokanProc::kKind, {7, 8}}; }
};

}  // namespace ec223
