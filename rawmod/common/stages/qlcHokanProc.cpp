#include "stages/qlcHokanProc.h"

#include "stages/qlHokanHorizontalRow.h"

#include <algorithm>
#include <cstring>

#include "colour/qlColourStage.h"
#include "qlRawModStatus.h"
#include "stages/qlStageConventions.h"

namespace {

constexpr int32_t kWhiteBalanceKind = 30;
constexpr int32_t kDirectionKind = 4;
constexpr int kExchangeWord = 8;
constexpr int kThresholdWord = 11;
constexpr int kShiftWord = 15;
constexpr int kWeightThresholdWord = 16;
constexpr int kNoLevelWord = 17;

int32_t clamp16(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, -32768, 32767));
}

}  // namespace

qlcHokanProc::qlcHokanProc(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 5, layout, sampleSize, 9), m_scratch(size_t(layout.width) + 8)
{
    m_kind = kKind;
}

int32_t qlcHokanProc::SmallestMagnitude(int32_t a, int32_t b, int32_t c)
{
    if (qlAbs(a) < qlAbs(b))
        return qlAbs(a) < qlAbs(c) ? a : c;
    return qlAbs(b) < qlAbs(c) ? b : c;
}

int32_t qlcHokanProc::MakeWeightTable()
{
    return m_weights.Make(qlStageSetting(*this, kShiftWord, 5), qlStageSetting(*this, kWeightThresholdWord, 16));
}

int32_t qlcHokanProc::ProcessLines(int32_t first, int32_t last)
{
    if (!qlWorkRangeFits(m_layout))
        return QL_RAW_BAD_SETTING;
    for (int32_t l = first; l <= last; ++l)
        if (const int32_t s = InterpolateVertical(l))
            return s;
    for (int32_t l = first; l <= last; ++l)
        SmoothRBHorizontal(l);
    for (int32_t l = first; l <= last; ++l)
        InterpolateRBHorizontal(l);
    for (int32_t l = first; l <= last; ++l)
        InterpolateHorizontal(l);
    for (int32_t l = first; l <= last; ++l)
        if (const int32_t s = BlendRB(l))
            return s;
    for (int32_t l = first; l <= last; ++l)
        if (const int32_t s = MakeColorDiff(l))
            return s;
    return 0;
}

int32_t qlcHokanProc::InterpolateVertical(int32_t l)
{
    qlcImgProc* in = FindInput(kWhiteBalanceKind);
    if (!in)
        return QL_RAW_MISSING;
    const int32_t* u2 = in->GetLineData(l - 2, 0);
    const int32_t* u1 = in->GetLineData(l - 1, 0);
    const int32_t* c = in->GetLineData(l, 0);
    const int32_t* d1 = in->GetLineData(l + 1, 0);
    const int32_t* d2 = in->GetLineData(l + 2, 0);
    int32_t* p[7];
    for (int k = 0; k < 7; ++k)
        p[k] = GetLineData(l, k);
    if (!u2 || !u1 || !c || !d1 || !d2 || !p[0] || !p[6])
        return QL_RAW_MISSING;
    const qlWorkRange w = qlWorkRangeOf(m_layout);
    const bool rLine = qlIsRLine(m_currentLine + l);
    for (int32_t x = w.L; x <= w.R + 2; x += 2) {
        const int32_t y = x + 1;
        const int32_t sx = u2[x] + 6 * c[x] + d2[x], nx = u1[x] + d1[x];
        const int32_t sy = u2[y] + 6 * c[y] + d2[y], ny = u1[y] + d1[y];
        p[0][x] = rLine ? sx : 4 * nx;
        p[2][x] = rLine ? 4 * nx : sx;
        p[4][x] = rLine ? nx : 2 * c[x];
        p[5][x] = rLine ? 2 * c[x] : nx;
        p[1][x] = p[3][x] = p[6][x] = 0;
        p[1][y] = rLine ? sy : 4 * ny;
        p[3][y] = rLine ? 4 * ny : sy;
        p[4][y] = rLine ? 2 * c[y] : ny;
        p[6][y] = rLine ? ny : 2 * c[y];
        p[0][y] = p[2][y] = p[5][y] = 0;
    }
    return 0;
}

void qlcHokanProc::SmoothRBHorizontal(int32_t l)
{
    const qlWorkRange w = qlWorkRangeOf(m_layout);
    const int32_t L = w.L, R = w.R;
    int32_t* o = m_scratch.data();
    int32_t* p5 = GetLineData(l, 5);
    std::memcpy(o, p5, size_t(R + 4) * 4);
    for (int32_t x = L; x <= R + 2; ++x) {
        if (x == L)
            p5[x] = (3 * o[L] + o[L + 2]) / 2;
        else if (x == R + 2)
            p5[x] = (3 * o[R + 2] + o[R]) / 2;
        else if (x % 2 == 0)
            p5[x] = (o[x - 2] + 6 * o[x] + o[x + 2]) / 4;
        else
            p5[x] = o[x - 1] + o[x + 1];
    }
    int32_t* p6 = GetLineData(l, 6);
    std::memcpy(o, p6, size_t(R + 4) * 4);
    // The left neighbour of the first blue column: the column before it as the vertical pass
    // left it, or (the framework's way) the blue column repeated.
    const int32_t edge = qlSwitchesOf(m_raw).hokanBlueEdgeFromFirstColumn ? o[L] : o[L + 1];
    for (int32_t x = L; x <= R + 2; ++x) {
        if (x == L)
            p6[x] = 2 * o[L + 1];
        else if (x == L + 1)
            p6[x] = (edge + 6 * o[L + 1] + o[L + 3]) / 4;
        else if (x % 2 == 1)
            p6[x] = (o[x - 2] + 6 * o[x] + o[x + 2]) / 4;
        else
            p6[x] = o[x - 1] + o[x + 1];
    }
}

void qlcHokanProc::InterpolateRBHorizontal(int32_t l)
{
    const qlWorkRange w = qlWorkRangeOf(m_layout);
    const int32_t* p0 = GetLineData(l, 0);
    const int32_t* p3 = GetLineData(l, 3);
    int32_t* p7 = GetLineData(l, 7);
    int32_t* p8 = GetLineData(l, 8);
    for (int32_t x = w.L; x <= w.R + 2; ++x) {
        const bool even = x % 2 == 0;
        p7[x] = even ? p0[x] / 2 : (p0[x - 1] + p0[x + 1]) / 4;
        p8[x] = x == w.L ? p3[w.L + 1] / 2 : even ? (p3[x - 1] + p3[x + 1]) / 4 : p3[x] / 2;
    }
}

void qlcHokanProc::InterpolateHorizontal(int32_t l)
{
    const qlWorkRange w = qlWorkRangeOf(m_layout);
    const int32_t L = w.L, R = w.R;
    int32_t* o = m_scratch.data();
    // One pair further: the inner rule up to R + 4 and the closing values at R + 5, where the
    // line leaves room for them. The vertical pass writes up to R + 3; the columns beyond read
    // as zero, as on a fresh ring, so the line never depends on what an earlier line left there.
    const bool further = qlSwitchesOf(m_raw).hokanPairsOneFurther && R + 6 <= int32_t(m_layout.width);
    for (int k = 0; k < 5; ++k) {
        int32_t* p = GetLineData(l, k);
        std::memcpy(o, p, size_t(R + 4) * 4);
        if (!further) {
            qlHokanHorizontalRow(o, p, k, L, R);
            continue;
        }
        std::fill(o + R + 4, o + R + 7, 0);
        qlHokanHorizontalRow(o, p, k, L, R + 2);
        const int32_t e = R + 4, c = R + 5;
        if (k == 0 || k == 2) {
            p[e] = (o[e - 2] + 6 * o[e] + o[e + 2]) / 16;
            p[c] = o[c - 1] / 2;
        } else if (k == 1 || k == 3) {
            p[c] = (3 * o[c] + o[c - 2]) / 8;
        } else {
            p[c] = 2 * o[c];
        }
    }
}

int32_t qlcHokanProc::BlendRB(int32_t l)
{
    qlcImgProc* map = FindInput(kDirectionKind);
    if (!map)
        return QL_RAW_MISSING;
    if (!m_weights.Built())
        if (const int32_t s = MakeWeightTable())
            return s;
    const int32_t* d = map->GetLineData(l, 0);
    if (!d)
        return QL_RAW_MISSING;
    const bool levelScaling = qlStageSetting(*this, kNoLevelWord, 0) != 1;
    const qlWorkRange w = qlWorkRangeOf(m_layout);
    int32_t* p[9];
    for (int k = 0; k < 9; ++k)
        p[k] = GetLineData(l, k);
    for (int32_t x = w.L; x <= w.R + 2; ++x) {
        const int32_t level = std::clamp(p[4][x] >> 8, 0, 64);
        int32_t v = qlAbs(d[x]);
        if (levelScaling)
            v = ScaleByLevel(v, level);
        const int64_t m = m_weights.Weight(v);
        const bool vertical = d[x] < 0;
        const int64_t t = vertical ? p[7][x] : p[5][x];
        const int64_t q = vertical ? p[8][x] : p[6][x];
        p[5][x] = clamp16(p[0][x] + (t - p[0][x]) * m / 32);
        p[6][x] = clamp16(p[3][x] + (q - p[3][x]) * m / 32);
    }
    return 0;
}

int32_t qlcHokanProc::MakeColorDiff(int32_t l)
{
    qlcImgProc* map = FindInput(kDirectionKind);
    if (!map)
        return QL_RAW_MISSING;
    const int32_t* d = map->GetLineData(l, 0);
    if (!d)
        return QL_RAW_MISSING;
    const bool exchange = qlStageSetting(*this, kExchangeWord, 1) != 0;
    const int32_t threshold = int16_t(qlStageSetting(*this, kThresholdWord, 384));
    const bool signedMinimum = qlSwitchesOf(m_raw).colourDiffSignedMinimum;
    const qlWorkRange w = qlWorkRangeOf(m_layout);
    int32_t* p[5];
    for (int k = 0; k < 5; ++k)
        p[k] = GetLineData(l, k);
    for (int32_t x = w.L; x <= w.R + 2; ++x) {
        int32_t gA = p[1][x], gB = p[2][x];
        if (exchange && d[x] < -threshold)
            std::swap(gA, gB);
        const int32_t r0 = p[0][x] - p[4][x], b0 = p[3][x] - p[4][x];
        const int32_t rA = p[0][x] - gA, bB = p[3][x] - gB;
        const int32_t plain = qlAbs(r0) + qlAbs(b0);
        if (qlAbs(rA) + qlAbs(bB) < plain) {
            p[1][x] = rA;
            p[2][x] = bB;
            continue;
        }
        const int32_t rB = p[0][x] - gB, bA = p[3][x] - gA;
        if (int64_t(r0) * rB < 0 && int64_t(bA) * b0 < 0) {
            p[1][x] = r0;
            p[2][x] = b0;
        } else if (qlAbs(rB) + qlAbs(bA) < plain) {
            p[1][x] = rB;
            p[2][x] = bA;
        } else if (signedMinimum) {
            p[1][x] = std::min({r0, rA, rB});
            p[2][x] = std::min({b0, bA, bB});
        } else {
            p[1][x] = SmallestMagnitude(rA, rB, r0);
            p[2][x] = SmallestMagnitude(bB, bA, b0);
        }
    }
    return 0;
}
