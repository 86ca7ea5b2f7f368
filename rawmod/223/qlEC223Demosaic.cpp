/*
 * Turns the mosaic into nine planes of colour estimates, guided by a map of local direction. The
 * map stage compares the change along columns with that along rows; the interpolation stage finds
 * both the mosaic and the map by kind. Its six steps work on the same lines in place. Planes 0 to
 * 4 end as smoothed estimates, 5 and 6 as direction-blended ones, 7 and 8 as colour differences,
 * all at four times the sample value.
 */
#include "qlEC223Demosaic.h"

#include <algorithm>

#include "qlEC223StageContext.h"
#include "qlRawModStatus.h"
#include "stages/qlStageConventions.h"

namespace ec223 {

namespace {

constexpr int32_t kMosaicKind = 30;
constexpr int32_t kHighestShift = 8;

int32_t clamp16(int64_t v)
{
    return int32_t(qlClip64(v, -32768, 32767));
}

// Columns x0 ... last of a plane whose samples sit on columns of one parity, in place from the
// values before the pass: own columns (p[x-2] + 6p[x] + p[x+2]) / ownDivisor, the others
// (p[x-1] + p[x+1]) / gapDivisor, the missing neighbours mirrored. The divisors are fixed per
// plane, so they are template arguments: a division by a constant is a shift and a correction.
template <int32_t ownDivisor, int32_t gapDivisor>
void completeRow(int32_t* p, std::vector<int32_t>& row, int32_t x0, int32_t last, int ownParity)
{
    // The copy is needed because the pass overwrites its own input. A mirrored neighbour must
    // itself lie in the row, so the range has to span at least four columns. Divisors 4 and 1
    // double the level, 16 and 4 halve it: a flat 800 gives 6400 / 16 = 400 on own columns and
    // 1600 / 4 = 400 between them.
    row.assign(p + x0, p + last + 1);
    const int32_t* r = row.data();
    const auto at = [&](int32_t x, int32_t mirror) { return r[size_t((x < x0 || x > last ? mirror : x) - x0)]; };
    const auto own = [&](int32_t x) { return (at(x - 2, x + 2) + 6 * at(x, x) + at(x + 2, x - 2)) / ownDivisor; };
    const auto gap = [&](int32_t x) { return (at(x - 1, x + 1) + at(x + 1, x - 1)) / gapDivisor; };
    // Only the two columns at either end reach past the row; between them no neighbour is mirrored
    // and the columns alternate, own and gap.
    const int32_t innerFrom = x0 + 2, innerTo = last - 2;
    for (int32_t x = x0; x <= last && x < innerFrom; ++x)
        p[x] = (x & 1) == ownParity ? own(x) : gap(x);
    int32_t x = innerFrom;
    // The pair loop below must start on an own column, so a leading gap column is taken alone.
    if (x <= innerTo && (x & 1) != ownParity) {
        p[x] = (r[x - 1 - x0] + r[x + 1 - x0]) / gapDivisor;
        ++x;
    }
    for (; x + 1 <= innerTo; x += 2) {
        const int32_t* c = r + (x - x0);
        p[x] = (c[-2] + 6 * c[0] + c[2]) / ownDivisor;
        p[x + 1] = (c[0] + c[2]) / gapDivisor;
    }
    if (x <= innerTo) {
        p[x] = (r[x - 2 - x0] + 6 * r[x - x0] + r[x + 2 - x0]) / ownDivisor;
        ++x;
    }
    for (x = std::max(x, innerFrom); x <= last; ++x)
        p[x] = (x & 1) == ownParity ? own(x) : gap(x);
}

}  // namespace

// ChooseColourDiff reads the same parameter directly, so both must keep to one index.
int32_t qlEC223Hokan_VH::ExchangeThreshold(int32_t* threshold) const
{
    *threshold = qlDevelopParam(*this, kVhSwapThreshold);
    return 0;
}

qlEC223ThreePlaneMakeVHDiffProc::qlEC223ThreePlaneMakeVHDiffProc(const char* name, qlcImgLayout layout,
                                                                 int32_t sampleSize)
    : qlcImgProc(name, 5, layout, sampleSize, 3)
{
    m_kind = kKind;
}

int32_t qlEC223ThreePlaneMakeVHDiffProc::ProcessLines(int32_t first, int32_t last)
{
    qlcImgProc* in = Input(0);
    if (!in)
        return QL_RAW_MISSING;
    const int32_t L = m_layout.left, R = m_layout.right;
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* u2 = in->GetLineData(l - 2, 0);
        const int32_t* u1 = in->GetLineData(l - 1, 0);
        const int32_t* c = in->GetLineData(l, 0);
        const int32_t* d1 = in->GetLineData(l + 1, 0);
        const int32_t* d2 = in->GetLineData(l + 2, 0);
        int32_t* diff = GetLineData(l, 0);
        int32_t* hor = GetLineData(l, 1);
        int32_t* ver = GetLineData(l, 2);
        if (!u2 || !u1 || !c || !d1 || !d2 || !diff || !hor || !ver)
            return QL_RAW_MISSING;
        // Columns the activity cannot reach (the area's first two and last two, and whatever the
        // wider spans of the consumers read beyond it) carry no direction.
        for (int32_t x = 0; x < m_width; ++x)
            diff[x] = hor[x] = ver[x] = 0;
        // Samples two apart share a colour, as do the two side neighbours, so like is compared
        // with like. With c[x] 100, c[x-2] and c[x+2] 60, equal side neighbours and no change down
        // the column, h is 80, v is 0 and diff is -80: negative means vertical structure.
        for (int32_t x = L + 2; x <= R - 2; ++x) {
            const int32_t h = qlAbs(2 * c[x] - c[x - 2] - c[x + 2]) + qlAbs(c[x - 1] - c[x + 1]);
            const int32_t v = qlAbs(2 * c[x] - u2[x] - d2[x]) + qlAbs(u1[x] - d1[x]);
            hor[x] = h;
            ver[x] = v;
            diff[x] = v - h;
        }
    }
    return 0;
}

qlEC223ChoicePlanesHokanProc::qlEC223ChoicePlanesHokanProc(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 5, layout, sampleSize, 9)
{
    m_kind = kKind;
}

int32_t qlEC223ChoicePlanesHokanProc::ProcessLines(int32_t first, int32_t last)
{
    if (!qlWorkRangeFits(m_layout))
        return QL_RAW_BAD_SETTING;
    using Step = int32_t (qlEC223ChoicePlanesHokanProc::*)(int32_t, int32_t);
    // The order is fixed: planes 7 and 8 are taken from 0 and 3 before the horizontal step
    // rewrites those, and the blend reads 7 and 8 before the last step puts the colour differences
    // there.
    static constexpr Step kSteps[] = {
        &qlEC223ChoicePlanesHokanProc::InterpolateVertical5, &qlEC223ChoicePlanesHokanProc::SmoothPlanes56,
        &qlEC223ChoicePlanesHokanProc::InterpolatePlanes78,  &qlEC223ChoicePlanesHokanProc::InterpolateHorizontal,
        &qlEC223ChoicePlanesHokanProc::BlendByDirection,     &qlEC223ChoicePlanesHokanProc::ChooseColourDiff};
    for (Step step : kSteps)
        if (const int32_t s = (this->*step)(first, last))
            return s;
    return 0;
}

// On false the remaining entries of p are unset, so callers must not use them.
bool qlEC223ChoicePlanesHokanProc::PlaneLines(int32_t l, int32_t* p[9])
{
    for (int k = 0; k < 9; ++k)
        if (!(p[k] = GetLineData(l, k)))
            return false;
    return true;
}

int32_t qlEC223ChoicePlanesHokanProc::InterpolateVertical5(int32_t first, int32_t last)
{
    qlcImgProc* in = FindInput(kMosaicKind);
    if (!in)
        return QL_RAW_MISSING;
    const qlWorkRange w = qlWorkRangeOf(m_layout);
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* u2 = in->GetLineData(l - 2, 0);
        const int32_t* u1 = in->GetLineData(l - 1, 0);
        const int32_t* c = in->GetLineData(l, 0);
        const int32_t* d1 = in->GetLineData(l + 1, 0);
        const int32_t* d2 = in->GetLineData(l + 2, 0);
        int32_t* p[7];
        for (int k = 0; k < 7; ++k)
            if (!(p[k] = GetLineData(l, k)))
                return QL_RAW_MISSING;
        if (!u2 || !u1 || !c || !d1 || !d2)
            return QL_RAW_MISSING;
        // The row parity needs m_currentLine as well as l; with l alone the colours would trade
        // planes whenever m_currentLine is odd.
        const bool odd = ((m_currentLine + l) & 1) != 0;
        // Which plane takes the four-tap and which the five-tap estimate follows the mosaic colour
        // of the line and column; each column leaves the planes it does not feed at 0.
        for (int32_t x = w.L; x <= w.R + 3; x += 2) {
            // w.L has to be even, because later steps find a plane's own columns by x & 1.
            const int32_t e = x, o = x + 1;
            // The weights sum to 2 for near and own and to 8 for far. Four times near therefore
            // matches far, and a flat 100 gives 800 in planes 0 to 3 but 200 in planes 4 to 6.
            const int32_t nearE = u1[e] + d1[e], farE = u2[e] + 6 * c[e] + d2[e], ownE = 2 * c[e];
            const int32_t nearO = u1[o] + d1[o], farO = u2[o] + 6 * c[o] + d2[o], ownO = 2 * c[o];
            // Planes 0 and 1 take the colours of even rows, 2 and 3 those of odd rows. Plane 4
            // alternates the colours of 1 and 2; planes 5 and 6 repeat those of 0 and 3 with less
            // vertical smoothing.
            p[0][e] = odd ? 4 * nearE : farE, p[1][e] = 0, p[2][e] = odd ? farE : 4 * nearE, p[3][e] = 0;
            p[4][e] = odd ? ownE : nearE, p[5][e] = odd ? nearE : ownE, p[6][e] = 0;
            p[0][o] = 0, p[1][o] = odd ? 4 * nearO : farO, p[2][o] = 0, p[3][o] = odd ? farO : 4 * nearO;
            p[4][o] = odd ? nearO : ownO, p[5][o] = 0, p[6][o] = odd ? ownO : nearO;
        }
    }
    return 0;
}

int32_t qlEC223ChoicePlanesHokanProc::SmoothPlanes56(int32_t first, int32_t last)
{
    const qlWorkRange w = qlWorkRangeOf(m_layout);
    for (int32_t l = first; l <= last; ++l) {
        int32_t* p5 = GetLineData(l, 5);
        int32_t* p6 = GetLineData(l, 6);
        if (!p5 || !p6)
            return QL_RAW_MISSING;
        // This raises the level from two to four times the sample, smoothing along the row only,
        // which suits horizontal structure.
        completeRow<4, 1>(p5, m_row, w.L, w.R + 3, 0);
        completeRow<4, 1>(p6, m_row, w.L, w.R + 3, 1);
    }
    return 0;
}

int32_t qlEC223ChoicePlanesHokanProc::InterpolatePlanes78(int32_t first, int32_t last)
{
    const qlWorkRange w = qlWorkRangeOf(m_layout);
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* p0 = GetLineData(l, 0);
        const int32_t* p3 = GetLineData(l, 3);
        int32_t* p7 = GetLineData(l, 7);
        int32_t* p8 = GetLineData(l, 8);
        if (!p0 || !p3 || !p7 || !p8)
            return QL_RAW_MISSING;
        const int32_t x0 = w.L, xl = w.R + 2;
        const auto at = [&](const int32_t* p, int32_t x, int32_t mirror) { return p[x < x0 || x > xl ? mirror : x]; };
        for (int32_t x = x0; x <= xl; ++x) {
            // Planes 0 and 3 are still at eight times the sample with one column parity filled, so
            // 800 / 2 and (800 + 800) / 4 both give 400. Smoothed mainly down the column, the
            // results suit vertical structure.
            const bool even = (x & 1) == 0;
            p7[x] = even ? p0[x] / 2 : (at(p0, x - 1, x + 1) + at(p0, x + 1, x - 1)) / 4;
            p8[x] = !even ? p3[x] / 2 : (at(p3, x - 1, x + 1) + at(p3, x + 1, x - 1)) / 4;
        }
    }
    return 0;
}

int32_t qlEC223ChoicePlanesHokanProc::InterpolateHorizontal(int32_t first, int32_t last)
{
    const qlWorkRange w = qlWorkRangeOf(m_layout);
    const int32_t x0 = w.L, xl = w.R + 2;
    for (int32_t l = first; l <= last; ++l) {
        int32_t* p[5];
        for (int k = 0; k < 5; ++k)
            if (!(p[k] = GetLineData(l, k)))
                return QL_RAW_MISSING;
        completeRow<16, 4>(p[0], m_row, x0, xl, 0);
        completeRow<16, 4>(p[2], m_row, x0, xl, 0);
        completeRow<16, 4>(p[1], m_row, x0, xl, 1);
        completeRow<16, 4>(p[3], m_row, x0, xl, 1);
        m_row.assign(p[4] + x0, p[4] + xl + 1);
        for (int32_t x = x0; x <= xl; ++x) {
            const int32_t i = x - x0;
            // Adjacent columns hold different colours, so weights 1, 2, 1 mix the two equally: 200
            // between two 240s gives (240 + 400 + 240) / 2 = 440. An end column is only doubled,
            // which keeps the level but not the mix.
            p[4][x] = x == x0 || x == xl ? 2 * m_row[size_t(i)]
                                         : (m_row[size_t(i - 1)] + 2 * m_row[size_t(i)] + m_row[size_t(i + 1)]) / 2;
        }
    }
    return 0;
}

int32_t qlEC223ChoicePlanesHokanProc::BlendByDirection(int32_t first, int32_t last)
{
    // The ramp is built once per object, so later parameter changes do not reach it. A refused
    // shift returns before the flag is set and is checked again on the next call.
    if (!m_weightsTried) {
        const int32_t shift = qlDevelopParam(*this, kHokanBlendShift);
        // A ramp of 256 >> shift per step exists only for shifts 0 to 8; any other (a negative
        // one included) is a setting the stage cannot take.
        if (shift < 0 || shift > kHighestShift)
            return QL_RAW_BAD_SETTING;
        const int32_t start = qlDevelopParam(*this, kHokanBlendStart);
        // A ramp that ends beyond the table leaves it all zero: the blend then keeps the
        // estimates of its own planes.
        if (start >= 0)
            m_weights.Make(uint32_t(shift), uint32_t(start));
        m_weightsTried = true;
    }
    qlcImgProc* map = FindInput(qlEC223ThreePlaneMakeVHDiffProc::kKind);
    if (!map)
        return QL_RAW_MISSING;
    const bool levelOff = qlDevelopParam(*this, kHokanLevelOff) == 1;
    const qlWorkRange w = qlWorkRangeOf(m_layout);
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* D = map->GetLineData(l, 0);
        int32_t* p[9];
        if (!PlaneLines(l, p) || !D)
            return QL_RAW_MISSING;
        for (int32_t x = w.L; x <= w.R + 2; ++x) {
            // Plane 4 is at four times the sample: 1000 gives 4000 >> 8 = 15, and the level stays
            // at 64 from 4096 upward.
            const int32_t level = qlClip(p[4][x] >> 8, 0, 64);
            const bool vertical = D[x] < 0;
            int32_t h = vertical ? -D[x] : D[x];
            if (!levelOff)
                h = qlDirectionWeights::ScaleByLevel(h, level);
            // Above 255 the directional estimate is taken whole, even when no ramp was made.
            const int32_t m = h > 255 ? 32 : m_weights.Built() ? m_weights.Weight(h < 0 ? 0 : h) : 0;
            const int64_t a = vertical ? p[7][x] : p[5][x], b = vertical ? p[8][x] : p[6][x];
            // The weight is in 1/32: 400 against a directional 480 at weight 8 gives 400 + 80 * 8
            // / 32 = 420.
            p[5][x] = clamp16(p[0][x] + (a - p[0][x]) * m / 32);
            p[6][x] = clamp16(p[3][x] + (b - p[3][x]) * m / 32);
        }
    }
    return 0;
}

int32_t qlEC223ChoicePlanesHokanProc::ChooseColourDiff(int32_t first, int32_t last)
{
    qlcImgProc* map = FindInput(qlEC223ThreePlaneMakeVHDiffProc::kKind);
    if (!map)
        return QL_RAW_MISSING;
    const bool swapOn = qlDevelopParam(*this, kVhSwapOn) != 0;
    const int32_t threshold = qlDevelopParam(*this, kVhSwapThreshold);
    const qlWorkRange w = qlWorkRangeOf(m_layout);
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* D = map->GetLineData(l, 0);
        int32_t* p[9];
        if (!PlaneLines(l, p) || !D)
            return QL_RAW_MISSING;
        for (int32_t x = w.L; x <= w.R + 2; ++x) {
            // Planes 0 and 1 share a mosaic row, 0 and 2 a column. Exchanging P1 and P2 on clearly
            // vertical structure therefore makes the column pairs the first to be tried below.
            int32_t P1 = p[1][x], P2 = p[2][x];
            if (swapOn && int64_t(D[x]) < -int64_t(threshold))
                std::swap(P1, P2);
            const int32_t P0 = p[0][x], P3 = p[3][x], P4 = p[4][x];
            const int32_t a = P0 - P4, b = P0 - P1, c = P0 - P2, e = P3 - P2, f = P3 - P1, g = P3 - P4;
            // A pair must beat the differences against plane 4 strictly. With P0 to P4 at 400,
            // 390, 350, 300 and 370, b and e give 10 + 50 = 60 against 30 + 70 = 100, so the
            // results are 10 and -50.
            const int64_t ag = int64_t(qlAbs(a)) + qlAbs(g);
            int32_t crv, cbv;
            if (int64_t(qlAbs(b)) + qlAbs(e) < ag)
                crv = b, cbv = e;
            else if (int64_t(a) * c < 0 && int64_t(f) * g < 0)
                crv = a, cbv = g;
            else if (int64_t(qlAbs(c)) + qlAbs(f) < ag)
                crv = c, cbv = f;
            else {
                // With no pair chosen, each difference is picked by itself: the smallest
                // magnitude, a tie going to the one against plane 4.
                if (qlAbs(b) >= qlAbs(c))
                    crv = qlAbs(c) < qlAbs(a) ? c : a;
                else
                    crv = qlAbs(b) < qlAbs(a) ? b : a;
                if (qlAbs(e) >= qlAbs(f))
                    cbv = qlAbs(f) < qlAbs(g) ? f : g;
                else
                    cbv = qlAbs(e) >= qlAbs(g) ? g : e;
            }
            p[7][x] = crv;
            p[8][x] = cbv;
        }
    }
    return 0;
}

}  // namespace ec223
