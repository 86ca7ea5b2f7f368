/*
 * Runs the A-filter over a range of lines. The five input planes may sit in slots 0 to 4 in
 * whatever order, so ProcessLines first sorts them by kind, then hands one line of each to
 * qlAFilter over the work range. The weight table in m_weights is made on first use, unless
 * MakeWeightTable has already built it.
 */
#include "stages/qlcAFilterProc.h"

#include <algorithm>

#include "qlRawModStatus.h"
#include "stages/qlAFilterLines.h"
#include "stages/qlStageConventions.h"

namespace {

// ProcessLines addresses the planes by their position here, so reordering this list swaps the
// planes the filter gets.
constexpr int32_t kInputKinds[5] = {2, 3, 4, 32, 38};
constexpr int kShiftWord = 12;
constexpr int kThresholdWord = 13;
constexpr int kNoLevelWord = 14;

}  // namespace

qlcAFilterProc::qlcAFilterProc(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 1, layout, sampleSize, 1)
{
    m_kind = kKind;
}

int32_t qlcAFilterProc::MakeWeightTable()
{
    return m_weights.Make(qlStageSetting(*this, kShiftWord, 7), qlStageSetting(*this, kThresholdWord, 31));
}

int32_t qlcAFilterProc::ProcessLines(int32_t first, int32_t last)
{
    // Slots 0 to 4 hold exactly the five kinds, in any order.
    qlcImgProc* byKind[5] = {};
    for (int slot = 0; slot < 5; ++slot) {
        qlcImgProc* in = Input(slot);
        const int32_t* k = in ? std::find(kInputKinds, kInputKinds + 5, in->Kind()) : kInputKinds + 5;
        // An empty slot, a foreign kind or a repeated kind fails; five passes therefore leave
        // byKind full.
        if (k == kInputKinds + 5 || byKind[k - kInputKinds])
            return QL_RAW_BAD_SETTING;
        byKind[k - kInputKinds] = in;
    }
    if (!qlWorkRangeFits(m_layout))
        return QL_RAW_BAD_SETTING;
    if (!m_weights.Built())
        if (const int32_t s = MakeWeightTable())
            return s;
    // Only the value 1 turns level scaling off; without a RAW object it stays on.
    const bool levelScaling = qlStageSetting(*this, kNoLevelWord, 0) != 1;
    const qlWorkRange w = qlWorkRangeOf(m_layout);
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* green = byKind[0]->GetLineData(l, 4);
        const int32_t* h = byKind[1]->GetLineData(l, 0);
        const int32_t* d = byKind[2]->GetLineData(l, 0);
        const int32_t* horizontal = byKind[3]->GetLineData(l, 0);
        const int32_t* vertical = byKind[4]->GetLineData(l, 0);
        int32_t* out = GetLineData(l, 0);
        if (!green || !h || !d || !horizontal || !vertical || !out)
            return QL_RAW_MISSING;
        qlAFilter({green, h, d, horizontal, vertical, m_weights.Words(), levelScaling, out}, w.L, w.R);
    }
    return 0;
}
