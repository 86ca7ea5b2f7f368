// The stages between the sensor reader and the sharpening and luminance stages: the white
// balance of the mosaic (black level off, gains of the Bayer cell, the exposure above a
// doubling, 12 bits on a pedestal of 128), the green-luminance prefilter from the isotropic
// filter and the A-filter signal, and the luminance mix that clips the demosaiced colours to 13
// bits and forms from them a linear luminance and a curve-mapped mixed one.
#pragma once

#include <array>

#include "colour/qlColourStage.h"
#include "stages/qlcImgProc.h"

namespace ec223 {

// Not the framework's white balance: the black level comes off first, 512 rounds the division and
// a negative result is clipped.
class qlEC223BlackLevelWBProc : public qlcImgProc {
public:
    static constexpr int32_t kKind = 30;
    // The ISO code under which the white balance keeps what falls below the black level.
    static constexpr int16_t kKeepNegativeIso = 17984;
    qlEC223BlackLevelWBProc(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;
};

class qlEC223OnlyRamenProc : public qlcImgProc {
public:
    static constexpr int32_t kKind = 55;
    qlEC223OnlyRamenProc(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;
};

// A segment of the module's piecewise quadratic curves (mix table, tone table): value at
// distance d from its origin, before the curve adds its offset.
struct qlCurveSegment {
    int32_t offset, linear, quadratic, fine, shift, quarter;
    int32_t ValueAt(int32_t d) const;
};

// Not the framework's mix: the green luminance comes from the prefilter stage, and the three colour
// planes and the linear luminance are outputs too.
class qlEC223PrefilteredRamen2YMixProcs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 34;
    static constexpr int kMixEntries = 8192;
    qlEC223PrefilteredRamen2YMixProcs(const char* name, qlcImgLayout layout, int32_t sampleSize, int32_t option);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    int32_t MakeMixTable();
    const uint16_t* MixTable() const { return m_mix.get(); }

private:
    int32_t m_option;  // kept as the graph passes it; no operation reads it
    qlTable<uint16_t> m_mix;
};

}  // namespace ec223
