/*
 * Runs a 3 x 3 maximum line by line over plane 0 of the last input of the configured kind,
 * refusing an unusable area before anything is written.
 */
#include "extra/qlEC223ExtraStage.h"

#include "detail/qlDetailStage.h"
#include "detail/qlMax3x3Line.h"

namespace ec223 {

int32_t qlEC223MaximumStage::ProcessLines(int32_t first, int32_t last)
{
    qlcImgProc* in = LastInput(m_inputKind);
    if (!in || !AreaFits(0, 0))
        return QL_RAW_BAD_SETTING;
    for (int32_t o = first; o <= last; ++o) {
        int32_t* out = GetLineData(o, 0);
        const int32_t* rows[3];
        if (!out || !qlThreeLines(*in, o, 0, rows))
            return QL_RAW_MISSING;
        qlMax3x3Line(rows, L(), R(), out);
    }
    return 0;
}

}  // namespace ec223
