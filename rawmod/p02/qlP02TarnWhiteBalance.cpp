#include "qlP02TarnWhiteBalance.h"

#include "colour/qlColourStage.h"
#include "qlRawModStatus.h"
#include "stages/qlStageConventions.h"

namespace p02 {

namespace {

constexpr int32_t kSourceKind = 6;
constexpr int32_t kPedestal = 128;

}  // namespace

qlcWBProcTarn::qlcWBProcTarn(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 1, layout, sampleSize, 1)
{
    m_kind = kKind;
}

int32_t qlcWBProcTarn::ProcessLines(int32_t first, int32_t last)
{
    const qlcDevelopParams block = qlBodyOf(m_raw);
    if (block.wbGiven == 0)
        return QL_RAW_BAD_SETTING;
    qlcImgProc* source = Input(0);
    if (!source || source->Kind() != kSourceKind)
        return QL_RAW_MISSING;
    // The stage writes three columns beyond the even column at or below the area's right edge.
    if (!qlWorkRangeFits(m_layout))
        return QL_RAW_BAD_SETTING;
    const qlWorkRange w = qlWorkRangeOf(m_layout);
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* src = source->GetLineData(l, 0);
        int32_t* dst = GetLineData(l, 0);
        if (!src || !dst)
            return QL_RAW_MISSING;
        const bool evenLine = ((m_currentLine + l) & 1) == 0;
        const int32_t gains[2] = {evenLine ? block.wbGains[0] : block.wbGains[2],
                                  evenLine ? block.wbGains[1] : block.wbGains[3]};
        for (int32_t x = w.L; x <= w.R + 3; ++x) {
            // The product wraps as the 32-bit multiply does; the gains keep it in range.
            const int32_t product = int32_t(uint32_t(gains[x & 1]) * uint32_t(src[x]));
            dst[x] = product / 256 + kPedestal;
        }
    }
    return 0;
}

}  // namespace p02
