// The sharpening gain of the module's aperture-correction stages: a three-segment curve over
// 131072 detail magnitudes, and its application with a coring term that grows with the local
// level of the sharpening-gain stage and with the exposure.
#pragma once

#include <stdint.h>

#include "colour/qlColourStage.h"
#include "stages/qlcImgProc.h"

namespace ec223 {

// The curve record of the full-size stages, in their element order.
struct qlcApcCurve {
    int32_t coring, knee1, knee2, level1, level2, fine3, fine2, fine1, slope3, slope2, slope1;
    // The record at element `at` of the develop parameters, in the full-size order.
    static qlcApcCurve At(const qlcImgProc& stage, int32_t at);
    // The same quantities in the reduced path's order: coring, slope1, knee1, slope2, level1,
    // knee2, slope3, level2, fine3, fine2, fine1.
    static qlcApcCurve ReducedAt(const qlcImgProc& stage, int32_t at);
};

constexpr int32_t kApcGainEntries = 131072;

// Fills table[0 ... count - 1]; 96 and nothing filled when a knee lies beyond the table.
int32_t qlMakeApcGainTable(const qlcApcCurve& curve, int32_t* table, int32_t count);

// Replaces every sample of columns c0 ... c1 of lines l0 ... l1 of the plane by its gained value
// (the source and the destination are the same plane), the coring scaled by plane levelPlane of
// the level stage; 96 for an exposure outside -64 ... 64.
int32_t qlApplyApcGainTable(int32_t l0, int32_t l1, int32_t c0, int32_t c1, const int32_t* table, qlcImgData* plane,
                            qlcImgProc* level, int32_t levelPlane, int32_t coring, int32_t exposure);
// The same, one column at a time whatever the processor: the eight-column loop's plain twin.
int32_t qlApplyApcGainTablePlain(int32_t l0, int32_t l1, int32_t c0, int32_t c1, const int32_t* table,
                                 qlcImgData* plane, qlcImgProc* level, int32_t levelPlane, int32_t coring,
                                 int32_t exposure);

// A stage's gain table with the coring value of its last build.
class qlApcGainTable {
public:
    // Builds the table when there is none or the kept coring is -1; 0 or 3.
    int32_t Upkeep(const qlcApcCurve& curve);
    // Gains columns c0 ... c1 of lines first ... last of the plane with the level plane of the
    // stage's last kind-92 input (96 without one).
    int32_t Apply(const qlcImgProc& stage, int32_t first, int32_t last, int32_t c0, int32_t c1, qlcImgData* plane) const;
    int32_t Apply(const qlcImgProc& stage, int32_t first, int32_t last, int32_t c0, int32_t c1, qlcImgData* plane,
                  qlcImgProc* level, int32_t levelPlane) const;
    const int32_t* Entries() const { return m_table.get(); }

private:
    qlTable<int32_t> m_table;
    int32_t m_coring = -1;
};

// From the area's left edge rounded down to even through its right edge rounded down to even
// plus 2.
struct qlEvenRange {
    int32_t a, b;
};
inline qlEvenRange qlEvenRangeOf(const qlcImgLayout& l)
{
    return {2 * (l.left / 2), 2 * (l.right / 2) + 2};
}

}  // namespace ec223
