#include "stages/qlcHokan_VH.h"

#include "qlRawModStatus.h"
#include "stages/qlStageConventions.h"

namespace {

constexpr int kThresholdWord = 11;

// In place: a value of its own column doubles, a column between two values takes their sum.
// ownParity: the parity of the columns that hold the plane's samples.
void interpolateRow(int32_t* p, int32_t L, int32_t last, int ownParity)
{
    int32_t previous = p[L];
    for (int32_t x = L; x <= last; ++x) {
        const int32_t own = p[x];
        int32_t v;
        if ((x & 1) == ownParity)
            v = 2 * own;
        else if (x == L)
            v = 2 * p[L + 1];
        else
            v = previous + p[x + 1];
        previous = own;
        p[x] = v;
    }
}

}  // namespace

qlcHokan_VH::qlcHokan_VH(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 3, layout, sampleSize, 4)
{
    m_kind = kKind;
}

int32_t qlcHokan_VH::ProcessLines(int32_t first, int32_t last)
{
    if (!qlWorkRangeFits(m_layout))
        return QL_RAW_BAD_SETTING;
    if (const int32_t s = InterpolateVertical(first, last))
        return s;
    if (const int32_t s = InterpolateHorizontal(first, last))
        return s;
    return FinishPlanes(first, last);
}

int32_t qlcHokan_VH::InterpolateVertical(int32_t first, int32_t last)
{
    qlcImgProc* in = FindInput(MosaicKind());
    if (!in)
        return QL_RAW_MISSING;
    const qlWorkRange w = qlWorkRangeOf(m_layout);
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* u = in->GetLineData(l - 1, 0);
        const int32_t* c = in->GetLineData(l, 0);
        const int32_t* d = in->GetLineData(l + 1, 0);
        int32_t* p0 = GetLineData(l, 0);
        int32_t* p1 = GetLineData(l, 1);
        int32_t* p2 = GetLineData(l, 2);
        int32_t* p3 = GetLineData(l, 3);
        if (!u || !c || !d || !p0 || !p1 || !p2 || !p3)
            return QL_RAW_MISSING;
        const bool rLine = qlIsRLine(m_currentLine + l);
        for (int32_t x = w.L; x <= w.R + 2; x += 2) {
            const int32_t own0 = 2 * c[x], near0 = u[x] + d[x];
            const int32_t own1 = 2 * c[x + 1], near1 = u[x + 1] + d[x + 1];
            p0[x] = rLine ? own0 : near0;
            p2[x] = rLine ? near0 : own0;
            p1[x + 1] = rLine ? own1 : near1;
            p3[x + 1] = rLine ? near1 : own1;
            p1[x] = p3[x] = 0;
            p0[x + 1] = p2[x + 1] = 0;
        }
    }
    return 0;
}

int32_t qlcHokan_VH::InterpolateHorizontal(int32_t first, int32_t last)
{
    const qlWorkRange w = qlWorkRangeOf(m_layout);
    for (int32_t l = first; l <= last; ++l) {
        interpolateRow(GetLineData(l, 0), w.L, w.R + 2, 0);
        interpolateRow(GetLineData(l, 2), w.L, w.R + 2, 0);
        interpolateRow(GetLineData(l, 1), w.L, w.R + 2, 1);
        interpolateRow(GetLineData(l, 3), w.L, w.R + 2, 1);
    }
    return 0;
}

int32_t qlcHokan_VH::ExchangeThreshold(int32_t* threshold) const
{
    *threshold = int16_t(qlStageSetting(*this, kThresholdWord, kReferenceThreshold));
    return 0;
}

int32_t qlcHokan_VH::SwapGreens(int32_t first, int32_t last)
{
    qlcImgProc* map = FindInput(DirectionKind());
    if (!map)
        return QL_RAW_MISSING;
    int32_t threshold = 0;
    if (const int32_t s = ExchangeThreshold(&threshold))
        return s;
    const qlWorkRange w = qlWorkRangeOf(m_layout);
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* d = map->GetLineData(l, 0);
        int32_t* g1 = GetLineData(l, 1);
        int32_t* g2 = GetLineData(l, 2);
        if (!d)
            return QL_RAW_MISSING;
        for (int32_t x = w.L; x <= w.R + 2; ++x)
            if (d[x] < -threshold) {
                const int32_t t = g1[x];
                g1[x] = g2[x];
                g2[x] = t;
            }
    }
    return 0;
}
