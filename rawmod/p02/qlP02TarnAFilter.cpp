/*
 * Turns the direction map and three filtered signals into one weighted high-pass value per sample.
 * The sign of the map chooses the vertical or the horizontal path and its magnitude the weight,
 * which comes from a table made from the tuning before the first lines are filtered.
 */
#include "qlP02TarnAFilter.h"

#include "colour/qlColourStage.h"
#include "qlP02TarnAccess.h"
#include "qlRawModStatus.h"
#include "stages/qlStageConventions.h"

namespace p02 {

namespace {

enum : int32_t { kHorFilterKind = 3, kVerticalKind = 31, kHorizontalKind = 32, kDirectionKind = 61 };
constexpr int32_t kRampShift = 22;  // then the threshold; the sets of 0 and +1 follow 16 bytes apart

}  // namespace

qlcAFilterProcTarn::qlcAFilterProcTarn(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 1, layout, sampleSize, 1)
{
    m_kind = kKind;
}

int32_t qlcAFilterProcTarn::MakeWeightTable()
{
    int32_t at = 0;
    if (const int32_t s = qlTarnSetOffset(qlBodyOf(m_raw), kSharpnessSetting, kRampShift, 16, &at))
        return s;
    const uint16_t shift = uint16_t(qlTarnWord(m_raw, at));
    // From a shift of 9 on the ramp's step is 0.
    if (shift >= 9)
        return QL_RAW_BAD_SETTING;
    return m_weights.Make(shift, uint16_t(qlTarnWord(m_raw, at + 2)));
}

int32_t qlcAFilterProcTarn::ProcessLines(int32_t first, int32_t last)
{
    // The inputs may stand in any order within the four slots. A kind that appears twice fills one
    // entry and leaves another null, which the check after this loop refuses.
    qlcImgProc* byKind[4] = {};
    const int32_t kinds[4] = {kHorFilterKind, kVerticalKind, kHorizontalKind, kDirectionKind};
    for (int slot = 0; slot < 4; ++slot) {
        qlcImgProc* in = Input(slot);
        bool known = false;
        for (int k = 0; in && k < 4; ++k)
            if (in->Kind() == kinds[k]) {
                byKind[k] = in;
                known = true;
            }
        if (!known)
            return QL_RAW_BAD_SETTING;
    }
    for (qlcImgProc* in : byKind)
        if (!in)
            return QL_RAW_BAD_SETTING;
    if (!m_weights.Built())
        if (const int32_t s = MakeWeightTable())
            return s;
    // The range is widened to whole column pairs: left 33 starts at 32, and right 2302 or 2303
    // ends at 2304, so the rows must reach up to two columns past the area.
    const int32_t x0 = 2 * (m_layout.left / 2), x1 = 2 * (m_layout.right / 2) + 2;
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* h = byKind[0]->GetLineData(l, 0);
        const int32_t* vertical = byKind[1]->GetLineData(l, 0);
        const int32_t* horizontal = byKind[2]->GetLineData(l, 0);
        const int32_t* d = byKind[3]->GetLineData(l, 0);
        int32_t* out = GetLineData(l, 0);
        if (!h || !vertical || !horizontal || !d || !out)
            return QL_RAW_MISSING;
        for (int32_t x = x0; x <= x1; ++x) {
            const bool smootherVertically = d[x] < 0;
            const int32_t w = m_weights.Weight(qlAbs(d[x]));
            const int32_t v = smootherVertically ? 4 * vertical[x] - h[x] : 8 * horizontal[x] - h[x];
            // On the vertical path w = 16, vertical = 100 and h = 300 give 16 x (400 - 300) / 32 =
            // 50; the division truncates toward zero.
            out[x] = w * v / 32;
        }
    }
    return 0;
}

}  // namespace p02
