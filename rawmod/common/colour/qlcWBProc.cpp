#include "colour/qlcWBProc.h"

#include "colour/qlColourStage.h"
#include "colour/qlWhiteBalanceLine.h"
#include "qlRawModStatus.h"
#include "stages/qlStageConventions.h"

namespace {

constexpr int32_t kSourceKind = 6;
constexpr double kPedestal = 128.0;

}  // namespace

int32_t qlIntegerWhiteBalance(int32_t gain, int32_t sample)
{
    // A 64-bit product: the gains of a strong cast times the widest sample do not fit 32 bits.
    return int32_t(int64_t(gain) * sample / 1024) + int32_t(kPedestal);
}

qlcWBProc::qlcWBProc(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 1, layout, sampleSize, 1)
{
    m_kind = kKind;
}

int32_t qlcWBProc::ProcessLines(int32_t first, int32_t last)
{
    const qlcDevelopParams block = qlBodyOf(m_raw);
    const bool integer = qlSwitchesOf(m_raw).whiteBalanceInteger;
    if (integer && block.wbGiven == 0)
        return QL_RAW_BAD_SETTING;
    // Only the brightness above a doubling belongs to this stage.
    double f = 1.0;
    if (!integer)
        if (const int32_t s = qlWhiteBalanceBrightness(block, &f))
            return s;
    qlcImgProc* source = Input(0);
    if (!source || source->Kind() != kSourceKind)
        return QL_RAW_MISSING;
    // The stage works up to three columns beyond the area; a line without that room is refused.
    if (!qlWorkRangeFits(m_layout))
        return QL_RAW_BAD_SETTING;
    const int32_t xs = 2 * (m_layout.left / 2);
    const int32_t xe = 2 * (m_layout.right / 2) + 3;
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* src = source->GetLineData(l, 0);
        int32_t* dst = GetLineData(l, 0);
        if (!src || !dst)
            return QL_RAW_MISSING;
        const bool evenLine = ((m_currentLine + l) & 1) == 0;
        const int32_t gains[2] = {evenLine ? block.wbGains[0] : block.wbGains[2],
                                  evenLine ? block.wbGains[1] : block.wbGains[3]};
        if (integer) {
            for (int32_t x = xs; x <= xe; ++x)
                dst[x] = qlIntegerWhiteBalance(gains[x & 1], src[x]);
            continue;
        }
        BalanceLine(src, dst, xs, xe, gains, f);
    }
    return 0;
}

void qlcWBProc::BalanceLine(const int32_t* source, int32_t* destination, int32_t from, int32_t to,
                            const int32_t gains[2], double f) const
{
    qlBalanceWhiteLine(source, destination, from, to, gains, f);
}
