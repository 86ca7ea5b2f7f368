/*
 * Adapts the framework's direction map and interpolation to this module's tuning and finishes the
 * interpolated planes. The map stage refuses an invalid sharpness setting before any work, and the
 * same setting picks the threshold for the other two stages. FinishPlanes reads the direction map
 * and replaces planes 0 and 3 with their differences from planes 1 and 2, which stay as they are.
 */
#include "qlP02TarnDemosaic.h"

#include "qlP02TarnAccess.h"
#include "qlRawModStatus.h"
#include "stages/qlStageConventions.h"

namespace p02 {

namespace {

// The threshold of the setting -1; the sets of 0 and +1 follow 16 bytes apart.
constexpr int32_t kThreshold = 26;
constexpr int32_t kExchangeFlag = 16;

int32_t thresholdOf(const qlcRawInfo* raw, int32_t* threshold)
{
    int32_t at = 0;
    if (const int32_t s = qlTarnSetOffset(qlBodyOf(raw), kSharpnessSetting, kThreshold, 16, &at))
        return s;
    *threshold = qlTarnWord(raw, at);
    return 0;
}

}  // namespace

qlcMakeVHDiffProcTarn::qlcMakeVHDiffProcTarn(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcMakeVHDiffProc(name, layout, sampleSize)
{
    m_kind = kTarnDirectionKind;
}

int32_t qlcMakeVHDiffProcTarn::ProcessLines(int32_t first, int32_t last)
{
    int32_t setting = 0;
    // The value itself is not used; the call only checks that it is valid.
    if (const int32_t s = qlTarnSetting(qlBodyOf(m_raw), kSharpnessSetting, &setting))
        return s;
    return qlcMakeVHDiffProc::ProcessLines(first, last);
}

qlcHokan_VHTarn::qlcHokan_VHTarn(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcHokan_VH(name, layout, sampleSize)
{
    m_kind = kTarnInterpolationKind;
}

int32_t qlcHokan_VHTarn::ExchangeThreshold(int32_t* threshold) const
{
    return thresholdOf(m_raw, threshold);
}

qlcHokanProcTarn::qlcHokanProcTarn(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcHokan_VHTarn(name, layout, sampleSize)
{
    // The base constructor has already set its own kind, so this assignment must come after it.
    m_kind = kTarnDemosaicKind;
}

int32_t qlcHokanProcTarn::FinishPlanes(int32_t first, int32_t last)
{
    int32_t t = 0;
    if (const int32_t s = thresholdOf(m_raw, &t))
        return s;
    const bool exchange = uint16_t(qlTarnWord(m_raw, kExchangeFlag)) != 0;
    qlcImgProc* map = FindInput(kTarnDirectionKind);
    if (!map)
        return QL_RAW_MISSING;
    const qlWorkRange w = qlWorkRangeOf(m_layout);
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* g = map->GetLineData(l, 0);
        int32_t* p[4] = {GetLineData(l, 0), GetLineData(l, 1), GetLineData(l, 2), GetLineData(l, 3)};
        if (!g || !p[0] || !p[1] || !p[2] || !p[3])
            return QL_RAW_MISSING;
        for (int32_t x = w.L; x <= w.R + 2; ++x) {
            const int32_t a = p[0][x], b = p[1][x], c = p[2][x], d = p[3][x];
            const int32_t m = (b + c) / 2;
            const int32_t u = a - m, v = d - m;
            // The pairing is swapped only strictly below -t: with t = 20, -21 swaps and -20 does
            // not.
            const bool crossed = exchange && g[x] < -t;
            const int32_t e = crossed ? a - c : a - b;
            const int32_t h = crossed ? d - b : d - c;
            // The smaller total difference wins, and a tie keeps the direct pairing. For a, b, c,
            // d = 100, 90, 70, 60 the uncrossed pairs give 10 and -10, total 20, against 40 from
            // the mean 80, so they stay. Crossed, they give 30 and -30, total 60, and the mean's
            // 20 and -20 are stored.
            const bool fromMean = qlAbs(e) + qlAbs(h) > qlAbs(u) + qlAbs(v);
            p[0][x] = fromMean ? u : e;
            p[3][x] = fromMean ? v : h;
        }
    }
    return 0;
}

}  // namespace p02
