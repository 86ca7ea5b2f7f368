/*
 * Turns demosaiced or reduced planes into a red plane and two colour differences, in three stages
 * linked by their kinds. The first applies a colour matrix, giving one luminance and two chroma
 * planes. The second scales the chroma by the smallest of five table gains. The last takes that
 * luminance and the scaled chroma through red, green and blue, applies the tone curve and forms
 * colour differences again. Matrix words and tables are made on first use and kept by later
 * passes; the folded tone table is also remade when the exposure changes.
 */
#include "qlEC223ColourStages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "colour/qlCurveSegmentOf.h"
#include "qlEC223DevelopElements.h"
#include "qlEC223MixStages.h"
#include "qlEC223StageContext.h"
#include "qlRawModStatus.h"
#include "qlWrap32.h"

namespace ec223 {

namespace {

enum : int32_t {
    kReducedWbKind = 46, kQuickDemosaicKind = 36, kChromaNoiseKind = 54, kMedianKind = 16, kHorFilterKind = 3,
};

// Elements of the colour block.
enum : int32_t { kGainCbPos = 12, kGainCrPos = 13, kGainCbNeg = 14, kGainCrNeg = 15, kHue0 = 16, kKnee1 = 20,
                 kKneeValue = 21, kKnee2 = 22, kHeadroomR = 26 };

// The index is the value plus 512, so the table covers -512 to 16895.
constexpr int32_t kToneEntries = 17408;
// The folded table spans exactly the range the last stage clips its colours to, -512 to 8191,
// which makes 8704 entries.
constexpr int32_t kFoldedToneLowest = -512;
constexpr int32_t kFoldedToneEntries = 8191 - kFoldedToneLowest + 1;

// The slopes of the suppression's luminance tables by their code; false for a code without one.
bool slopeOfCode(int32_t code, bool second, double* slope)
{
    // For the same code the first ramp's slope is a quarter of the second's. A code missing here,
    // such as 3 or 9, is refused. Code 0 gives minus zero, which still compares equal to 0 where
    // MakeTables tests for a flat ramp.
    static constexpr int32_t kCodes[] = {0, 1, 2, 4, 5, 6, 7, 8, 11};
    static constexpr double kFirst[] = {0, 1.0 / 16, 1.0 / 32, 1.0 / 8, 3.0 / 16, 5.0 / 32, 3.0 / 32, 1.0 / 4, 7.0 / 32};
    static constexpr double kSecond[] = {0, 1.0 / 4, 1.0 / 8, 1.0 / 2, 3.0 / 4, 5.0 / 8, 3.0 / 8, 1.0, 7.0 / 8};
    for (int k = 0; k < 9; ++k)
        if (kCodes[k] == code) {
            *slope = -(second ? kSecond[k] : kFirst[k]);
            return true;
        }
    return false;
}

}  // namespace

qlEC223ChromaMatrixProc::qlEC223ChromaMatrixProc(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 1, layout, sampleSize, 3)
{
    m_kind = kKind;
}

// Plane 0 gets the matrix row of words 4 to 7, plane 1 that of words 0 to 3 and plane 2 that of
// words 8 to 11. Within a row, the third word belongs to q3 and the fourth to q2.
int32_t qlEC223ChromaMatrixProc::ProcessLines(int32_t first, int32_t last)
{
    const qlEC223Context& context = qlStageContext(*this);
    // The words are taken once per stage object, so a later change of the colour block has no
    // effect on it. Any plainDevelop other than 0 selects the fixed matrix, whereas the chroma
    // gains further down test for exactly 1.
    if (!m_built) {
        for (int k = 0; k < kWords; ++k)
            m_c[k] = context.userParams.plainDevelop != 0 ? kPlainMatrix[k] : qlColourParam(*this, k);
        m_built = true;
    }
    const int64_t* c = nullptr;
    int64_t cw[kWords];
    // Widened so that a sample times a word is a 64-bit product.
    for (int k = 0; k < kWords; ++k)
        cw[k] = m_c[k];
    c = cw;
    qlcImgProc *q[4] = {}, *diff = nullptr;
    int32_t qp[4] = {0, 1, 2, 3};
    if (context.reducedDevelop == 1) {
        qlcImgProc* wb = qlFirstInputOfKind(*this, kReducedWbKind);
        if (!wb)
            return QL_RAW_BAD_SETTING;
        // The reduced input has a single plane for the two middle samples, so q1 and q2 both read
        // plane 4.
        q[0] = q[1] = q[2] = q[3] = wb, qp[0] = 0, qp[1] = qp[2] = 4, qp[3] = 3;
    } else {
        qlcImgProc* vh = qlFirstInputOfKind(*this, kQuickDemosaicKind);
        // The differences come from the noise stage when it is switched on, else from the median
        // stage. They are demanded in this branch even if the full-size formula is not used
        // afterwards.
        diff = qlFirstInputOfKind(*this, qlDevelopParam(*this, kCnrOn) != 0 ? kChromaNoiseKind : kMedianKind);
        if (!vh || !diff)
            return QL_RAW_MISSING;
        q[0] = q[1] = q[2] = q[3] = vh;
    }
    const bool full = context.fullSizeDevelop != 0;
    if (full && !diff)
        return QL_RAW_MISSING;
    // A quarter of the sample times the word over 1024, rounded half up: v = 400 and k = 512 give
    // 51200 >> 9 = 100, then 101 >> 1 = 50.
    const auto t = [](int64_t v, int64_t k) { return ((((v >> 2) * k) >> 9) + 1) >> 1; };
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* Q[4];
        for (int k = 0; k < 4; ++k)
            if (!(Q[k] = q[k]->GetLineData(l, qp[k])))
                return QL_RAW_MISSING;
        const int32_t* X = diff ? diff->GetLineData(l, 0) : nullptr;
        const int32_t* W = diff ? diff->GetLineData(l, 1) : nullptr;
        int32_t* p0 = GetLineData(l, 0);
        int32_t* p1 = GetLineData(l, 1);
        int32_t* p2 = GetLineData(l, 2);
        if (!p0 || !p1 || !p2 || (full && (!X || !W)))
            return QL_RAW_MISSING;
        for (int32_t x = m_layout.left; x <= m_layout.right; ++x) {
            const int64_t q0 = Q[0][x], q1 = Q[1][x], q2 = Q[2][x], q3 = Q[3][x];
            if (full) {
                const int64_t xs = X[x] >> 2, ws = W[x] >> 2;
                // Words summing to 2048 mean a gain of one: 400 in all four samples with 512 in
                // each word gives (100 + 100) >> 1 = 100, times 4 is 400. Clearing the low bit of
                // the second pair matters when both pairs are odd: 101 and 101 give 100, not 101.
                p0[x] = int32_t(4 * (((t(q0, c[4]) + t(q1, c[5])) + ((t(q3, c[6]) + t(q2, c[7])) & ~int64_t(1))) >> 1));
                // The full-size chroma uses two words of each row, on the two difference planes.
                // Each product is shifted down by itself before the sum, so the result is a
                // multiple of 4.
                p1[x] = int32_t(4 * ((xs * c[0]) >> 11) + 4 * ((ws * c[2]) >> 11));
                p2[x] = int32_t(4 * ((xs * c[8]) >> 11) + 4 * ((ws * c[10]) >> 11));
            } else {
                // The weighted sum is shifted once at the end, so a row summing to 2048 returns
                // equal samples unchanged.
                p1[x] = int32_t((q0 * c[0] + q1 * c[1] + q2 * c[3] + q3 * c[2]) >> 11);
                p0[x] = int32_t((q0 * c[4] + q1 * c[5] + q2 * c[7] + q3 * c[6]) >> 11);
                p2[x] = int32_t((q0 * c[8] + q1 * c[9] + q2 * c[11] + q3 * c[10]) >> 11);
            }
        }
    }
    return 0;
}

qlEC223FiveGainCSupProc::qlEC223FiveGainCSupProc(const char* name, qlcImgLayout layout)
    : qlcImgProc(name, 1, layout, 4, 3)
{
    m_kind = kKind;
}

// Tables 0 to 2 give a gain by colour difference, table 3 one that falls with brightness and table
// 4 one that rises with it. The caller takes the smallest of the five, so a value of 127 means
// that a table does not hold the colour back.
int32_t qlEC223FiveGainCSupProc::MakeTables()
{
    const auto p = [&](int32_t i) { return qlDevelopParam(*this, i); };
    double lowSlope, lowIntercept;
    switch (p(kCsupLowCode)) {
    case 0: lowSlope = 0, lowIntercept = 128; break;
    case 1: lowSlope = 4, lowIntercept = 64; break;
    case 2: lowSlope = 4, lowIntercept = 0; break;
    case 3: lowSlope = 8, lowIntercept = 0; break;
    default: return QL_RAW_BAD_SETTING;
    }
    double s1 = 0, s2 = 0;
    if (!slopeOfCode(p(kCsupSlope1Code), false, &s1) || !slopeOfCode(p(kCsupSlope2Code), true, &s2))
        return QL_RAW_BAD_SETTING;
    // Unless the plain setting is 1, bit 512 is forced on: a word of 20 gives 320, and with the
    // bit 832.
    const int64_t n1 = int64_t(16) * qlColourParam(*this, kKnee1);
    const double K1 = double(p(kCsupKnee1Plain) == 1 ? n1 : (n1 | 512));
    const double V = qlColourParam(*this, kKneeValue), K2 = qlColourParam(*this, kKnee2);
    // Both ramps pass through V at K1, so the table has no jump there. With V = 100, K1 = 832 and
    // a first slope of -1/16, b1 is 152.
    const double b1 = V - K1 * s1, b2 = V - K1 * s2;
    // The second ramp's value at K2, truncated as the table entry will be, is where the third ramp
    // starts.
    const double V2 = std::trunc(K2 * s2 + b2);
    // Negated as a double: the file's word may be the most negative one.
    const double s3 = -double(p(kCsupSlope3)) / 8.0;
    const double b3 = V2 - K2 * s3;
    // A flat first ramp never reaches the level 128: the table is full up to no break.
    const double K0 = s1 != 0 ? (128 - b1) / s1 : 0;
    for (int k = 0; k < 5; ++k)
        if (!qlAllocTable(m_tables[k], kEntries))
            return QL_RAW_NO_MEMORY;
    for (int k = 0; k < 3; ++k) {
        const int32_t* w = qlStageContext(*this).developParams + kCsupDiffCurve1 + 6 * k;
        const int64_t e = w[0], a = w[1], f = w[2], d = w[3], c = w[4], b = w[5];
        // Knees beyond a table's length on either side are no setting of a camera.
        if (a > 1023 || e > 1023 || a < -kEntries || e < -kEntries)
            return QL_RAW_BAD_SETTING;
        int32_t* t = m_tables[k].get();
        for (int64_t i = 0; i < kEntries; ++i) {
            // Each ramp falls by its word over 64 per step from the value b at a. With b = 100, a
            // = 10 and both words 64, entry 0 is 880 / 8 = 110 and entry 20 is 720 / 8 = 90.
            const int64_t u1 = 8 * b - (4 * c * (i - a)) / 32, u2 = 8 * b - (4 * d * (i - a)) / 32;
            const int64_t u3 = (((-4 * d) / 32) * (e - a) + 8 * b) - (4 * f * (i - e)) / 32;
            // The test against e comes first, so the last ramp wins if the file puts e below a.
            // The first ramp is limited only at 127, the others only at 0.
            t[i] = int32_t(i > e ? std::max<int64_t>(0, u3 / 8) : i <= a ? std::min<int64_t>(127, u1 / 8)
                                                                           : std::max<int64_t>(0, u2 / 8));
        }
    }
    if (K0 >= 1024 || K1 >= 1024 || K2 >= 1024)
        return QL_RAW_BAD_SETTING;
    int32_t* high = m_tables[3].get();
    int32_t* low = m_tables[4].get();
    for (int32_t i = 0; i < kEntries; ++i) {
        // With code 1 the table starts at 64 and rises by 4 a step: entry 10 is 104, and from
        // entry 16 on it stays at 127.
        low[i] = std::min(127, qlTrunc(lowSlope * i + lowIntercept));
        // Full up to where the first ramp would reach 128, then the three ramps in turn. In the
        // example of b1 = 152 and a slope of -1/16 that point is 384, and entry 464 is 123.
        high[i] = i <= K0   ? 127
                  : i <= K1 ? std::min(127, qlTrunc(s1 * i + b1))
                  : i <= K2 ? std::max(0, qlTrunc(s2 * i + b2))
                            : std::max(0, qlTrunc(s3 * i + b3));
    }
    return 0;
}

namespace {

// The settings of the suppression that hold for a whole develop.
struct qlCsupLine {
    // Offsets count in sixteenths of the sample's scale: they are multiplied by 64 against sums
    // that are four times the sample.
    int64_t oR, oY, oB;
    bool minMode;
    // Weights over 1024, used only with minMode: a headroom word of 0 gives a factor of one, a
    // word of 16 gives 1536 and so 1.5.
    int64_t wR, wY, wB;
    // Gains over 128, one for each sign of each chroma plane.
    int64_t gCbPos, gCrPos, gCbNeg, gCrNeg;
    double k;
    // Borrowed from the stage's tables, which have to outlive this record.
    const int32_t* t[5];
};

struct qlCsupRows {
    const int32_t *cr, *cb, *a, *bl, *ys;
    int32_t *p0, *p1, *p2;
};

// One column from its red, blue and luminance sums (4 times the sample's scale). Unit: the
// exposure factor is one, so each product with it is the difference itself.
template <bool Unit>
[[gnu::always_inline]] inline void qlCsupColumn(const qlCsupLine& c, const qlCsupRows& w, int32_t x, int64_t sr,
                                                int64_t sb, int64_t sy)
{
    const auto idx = [](int64_t v) { return int32_t(qlClip64(v, 0, qlEC223FiveGainCSupProc::kEntries - 1)); };
    // A red sample of 1600 arrives as 6400; with an offset of 8 it becomes (6400 - 512) / 64 = 92,
    // a value on the tables' index scale.
    const int64_t r = (sr - 64 * c.oR) / 64, b = (sb - 64 * c.oB) / 64, y0 = sy - 64 * c.oY;
    // Luminance leaves at four times the sample's scale, before the division by 64, so it keeps
    // the precision that the index below drops.
    w.p2[x] = int32_t(qlClip64(y0, 0, 65535));
    const int64_t y = y0 / 64;
    int32_t i1, i2, i3;
    if constexpr (Unit) {
        // i1 and i2 look at the same difference with opposite signs, so after clipping at 0 at
        // least one of them is 0. The clip to 32 bits keeps the negation and the index within
        // range for extreme samples.
        const int64_t i1raw = qlClip64(y - r, INT32_MIN, INT32_MAX);
        i1 = idx(i1raw), i2 = idx(-i1raw), i3 = idx(y - b);
    } else {
        const int32_t i1raw = qlTrunc(double(y - r) * c.k);
        i1 = idx(i1raw), i2 = idx(qlTrunc(-double(i1raw) * c.k)), i3 = idx(qlTrunc(double(y - b) * c.k));
    }
    // A quarter of red plus luminance plus twice blue: 80, 100 and 60 give 300 * 32 / 128 = 75.
    const int32_t iY = idx(((r + y + 2 * b) * 32) / 128);
    // With minMode the falling table is indexed by the smallest weighted colour instead of the
    // mean.
    const int32_t iH =
        c.minMode ? idx(std::min({r * c.wR * 32 / 32768, y * c.wY * 32 / 32768, b * c.wB * 32 / 32768})) : iY;
    // The strongest suppression decides alone; the gains are not multiplied together.
    const int64_t g = std::min({c.t[3][iH], c.t[4][iY], c.t[0][i1], c.t[1][i2], c.t[2][i3]});
    // Gains of a damaged file's words: the products wrap as 64-bit registers do.
    const auto scaled = [g](int64_t gain, int32_t v) {
        // The divisor is 128 * 128, one for the gain and one for the table. As entries are usually
        // capped at 127, a gain of 128 turns 1000 into 992.
        return int32_t(int64_t(uint64_t(gain) * uint64_t(g) * uint64_t(int64_t(v))) / 16384);
    };
    w.p0[x] = scaled(w.cr[x] > 0 ? c.gCrPos : c.gCrNeg, w.cr[x]);
    w.p1[x] = scaled(w.cb[x] > 0 ? c.gCbPos : c.gCbNeg, w.cb[x]);
}

// The full-size line: red and blue through 1 2 1 across, the edge columns doubling their pair.
template <bool Unit>
void qlCsupFullLine(const qlCsupLine& c, const qlCsupRows& w, int32_t L, int32_t R)
{
    const auto sum121 = [](const int32_t* q, int32_t x) { return int64_t(q[x - 1]) + 2 * int64_t(q[x]) + q[x + 1]; };
    // Two columns counted twice weigh 4 like the 1 2 1 sum, so the edges stay on the same scale.
    const auto edge = [](const int32_t* q, int32_t x) { return 2 * (int64_t(q[x]) + q[x + 1]); };
    // Luminance goes in unscaled here, while the reduced line multiplies it by 4 to reach the same
    // scale as the colour sums.
    qlCsupColumn<Unit>(c, w, L, edge(w.a, L), edge(w.bl, L), w.ys[L]);
    for (int32_t x = L + 1; x < R; ++x)
        qlCsupColumn<Unit>(c, w, x, sum121(w.a, x), sum121(w.bl, x), w.ys[x]);
    if (R > L)
        qlCsupColumn<Unit>(c, w, R, edge(w.a, R - 1), edge(w.bl, R - 1), w.ys[R]);
}

// The reduced line: each column's own samples, four times.
template <bool Unit>
void qlCsupReducedLine(const qlCsupLine& c, const qlCsupRows& w, int32_t L, int32_t R)
{
    for (int32_t x = L; x <= R; ++x)
        qlCsupColumn<Unit>(c, w, x, 4 * int64_t(w.a[x]), 4 * int64_t(w.bl[x]), 4 * int64_t(w.ys[x]));
}

}  // namespace

// The settings are gathered into one record ahead of the lines, and the choice between reduced and
// full size and between a factor of one and another is made per line, so the column code has no
// such branches.
int32_t qlEC223FiveGainCSupProc::ProcessLines(int32_t first, int32_t last)
{
    if (!m_tables[0] || !m_tables[1] || !m_tables[2] || !m_tables[3] || !m_tables[4])
        if (const int32_t s = MakeTables())
            return s;
    const qlEC223Context& context = qlStageContext(*this);
    double k = 1.0;
    if (const int32_t s = qlExposureFactor(context.userParams.exposure, &k))
        return s;
    const bool reduced = context.reducedDevelop == 1;
    qlcImgProc *matrix, *wb = nullptr, *vh = nullptr, *hor = nullptr;
    if (reduced) {
        matrix = qlFirstInputOfKind(*this, qlEC223ChromaMatrixProc::kKind);
        wb = qlFirstInputOfKind(*this, kReducedWbKind);
        if (!matrix || !wb)
            return QL_RAW_BAD_SETTING;
    } else {
        matrix = qlFirstInputOfKind(*this, qlEC223ChromaMatrixProc::kKind, 3);
        vh = qlFirstInputOfKind(*this, kQuickDemosaicKind, 3);
        hor = qlFirstInputOfKind(*this, kHorFilterKind, 3);
        if (!matrix || !vh || !hor)
            return QL_RAW_MISSING;
    }
    const auto p = [&](int32_t i) { return int64_t(qlDevelopParam(*this, i)); };
    const int64_t oR = p(kCsupOffsetR), oY = p(kCsupOffsetY), oB = p(kCsupOffsetB);
    const bool minMode = p(kCsupMinMode) != 0;
    const int64_t wR = 32 * int64_t(qlColourParam(*this, kHeadroomR)) + 1024,
                  wY = 32 * int64_t(qlColourParam(*this, kHeadroomR + 1)) + 1024,
                  wB = 32 * int64_t(qlColourParam(*this, kHeadroomR + 2)) + 1024;
    // Only the chroma gains become neutral in a plain develop; the five tables still apply.
    const bool unity = context.userParams.plainDevelop == 1;
    const int64_t gCbPos = unity ? 128 : qlColourParam(*this, kGainCbPos), gCrPos = unity ? 128 : qlColourParam(*this, kGainCrPos),
                  gCbNeg = unity ? 128 : qlColourParam(*this, kGainCbNeg), gCrNeg = unity ? 128 : qlColourParam(*this, kGainCrNeg);
    const qlCsupLine line{
        oR, oY, oB, minMode, wR, wY, wB, gCbPos, gCrPos, gCbNeg, gCrNeg, k,
        {m_tables[0].get(), m_tables[1].get(), m_tables[2].get(), m_tables[3].get(), m_tables[4].get()}};
    const int32_t L = m_layout.left, R = m_layout.right;
    // A factor of one leaves every difference as it is: the products in floating point drop out.
    const bool unit = k == 1.0;
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* cr = matrix->GetLineData(l, 1);
        const int32_t* cb = matrix->GetLineData(l, 2);
        // Plane 0 supplies red and plane 3 blue in either path. Luminance is the reduced input's
        // own plane 4, or the horizontal filter's output at full size.
        const int32_t* a = reduced ? wb->GetLineData(l, 0) : vh->GetLineData(l, 0);
        const int32_t* bl = reduced ? wb->GetLineData(l, 3) : vh->GetLineData(l, 3);
        const int32_t* ys = reduced ? wb->GetLineData(l, 4) : hor->GetLineData(l, 0);
        int32_t* p0 = GetLineData(l, 0);
        int32_t* p1 = GetLineData(l, 1);
        int32_t* p2 = GetLineData(l, 2);
        if (!cr || !cb || !a || !bl || !ys || !p0 || !p1 || !p2)
            return QL_RAW_MISSING;
        const qlCsupRows rows{cr, cb, a, bl, ys, p0, p1, p2};
        if (reduced)
            unit ? qlCsupReducedLine<true>(line, rows, L, R) : qlCsupReducedLine<false>(line, rows, L, R);
        else
            unit ? qlCsupFullLine<true>(line, rows, L, R) : qlCsupFullLine<false>(line, rows, L, R);
    }
    return 0;
}

// Luminance comes from the matrix stage and chroma from the suppression stage. All three planes
// take the same route, a copy or one of the two horizontal low passes, so brightness and colour
// are filtered alike.
int32_t qlEC223ColorProcs::LoadPlanes(int32_t first, int32_t last)
{
    qlcImgProc* chroma = qlFirstInputOfKind(*this, qlEC223FiveGainCSupProc::kKind);
    qlcImgProc* matrix = qlFirstInputOfKind(*this, qlEC223ChromaMatrixProc::kKind);
    if (!chroma || !matrix)
        return QL_RAW_BAD_SETTING;
    const bool copy = qlStageContext(*this).reducedDevelop == 1 || qlDevelopParam(*this, kPonyOn) != 0;
    const bool seven = qlDevelopParam(*this, kColorSmoothSelect) != 0;
    const auto move = [&](qlcImgData* from, qlcImgData* to) {
        return copy ? CopyPlane(first, last, from, to)
                    : seven ? HorLpf7(first, last, from, to) : HorLpf9(first, last, from, to);
    };
    if (const int32_t s = move(matrix->Plane(0), Plane(0)))
        return s;
    if (const int32_t s = move(chroma->Plane(0), Plane(1)))
        return s;
    return move(chroma->Plane(1), Plane(2));
}

int32_t qlEC223ColorProcs::MakeToneTable()
{
    m_toneFolded.reset();  // folded from the curve this replaces
    if (!qlAllocTable(m_tone, kToneEntries))
        return QL_RAW_NO_MEMORY;
    const auto w = [&](int32_t k) { return qlDevelopParam(*this, kColorCurve + k); };
    // A segment is six consecutive words. Words 7, 38, 45 and 52 between the segments are start
    // points, which is why the first words are not evenly spaced.
    const auto segment = [&](int32_t at) { return qlCurveSegment{w(at), w(at + 1), w(at + 2), w(at + 3), w(at + 4), w(at + 5)}; };
    const qlCurveSegment segments[9] = {segment(1), segment(8), segment(14), segment(20), segment(26),
                                        segment(32), segment(39), segment(46), segment(53)};
    const int64_t low = 4 * int64_t(w(0));
    // Start points from the file count in units of 4; the other values are fixed. A segment is
    // evaluated from its own start: with the one at 1008, an argument of 1500 is passed as 492.
    const int64_t starts[9] = {low, 0, 4 * int64_t(w(7)), 1008, 1920, 3312, 4 * int64_t(w(38)), 4 * int64_t(w(45)),
                               4 * int64_t(w(52))};
    int32_t* t = m_tone.get();
    for (int32_t i = 0; i < kToneEntries; ++i) {
        // Entries below the curve's lowest point repeat the value at that point.
        const int64_t a = std::max<int64_t>(i - 512, low);
        const int k = qlCurveSegmentOf(a, starts);
        const int64_t o = starts[k];
        const int64_t v = int64_t(segments[k].ValueAt(int32_t(qlClip64(a - o, INT32_MIN, INT32_MAX)))) +
                          32 * int64_t(segments[k].offset);
        const int32_t entry = int32_t(qlClip64(v, INT32_MIN, INT32_MAX));
        // A negative argument may not come out positive, so values below black are held at 0 or
        // less.
        t[i] = a < 0 && entry > 0 ? 0 : entry;
    }
    return 0;
}

// A flat gain, then three ramps that join at the knees. With G = 128, S1 = 16, K1 = 60 and V1 =
// 100 the first ramp is 160 - i, so the flat part ends at 32 and entry 40 is 120.
int32_t qlEC223ColorProcs::MakeGainTable()
{
    if (!qlAllocTable(m_gain, kChromaGainEntries))
        return QL_RAW_NO_MEMORY;
    const auto w = [&](int32_t k) { return double(qlDevelopParam(*this, kColorGainCurve + k)); };
    const double G = w(0), S1 = w(1), S2 = w(2), K1 = w(3), V1 = w(4), K2 = w(5), S3 = w(6);
    const double d1 = -S1 / 16, e1 = V1 - d1 * K1;
    // A first ramp without slope never meets the flat gain, which then holds up to the knee.
    const double f = d1 != 0 ? std::trunc((G - e1) / d1) : K1;
    const double d2 = -S2 / 16, e2 = V1 - K1 * d2;
    // The third slope is the second plus S3 / 64, and the ramp starts from the second one's
    // truncated value at K2.
    const double d3 = S3 / 64 + d2, e3 = std::trunc(d2 * K2 + e2) - K2 * d3;
    if (f >= 256 || K1 >= 256 || K2 >= 256)
        return QL_RAW_BAD_SETTING;
    int32_t* t = m_gain.get();
    for (int32_t i = 0; i < kChromaGainEntries; ++i)
        t[i] = i <= f ? qlTrunc(G) : i <= K1 ? qlTrunc(d1 * i + e1) : i <= K2 ? qlTrunc(d2 * i + e2) : qlTrunc(d3 * i + e3);
    return 0;
}

// Joins the exposure factor and the tone curve into one lookup per colour. It needs m_tone to be
// built already, and is redone only for a new exposure or after MakeToneTable has dropped the old
// result.
int32_t qlEC223ColorProcs::FoldTone(int32_t exposure)
{
    if (m_toneFolded && m_foldedExposure == exposure)
        return 0;
    double k = 1.0;
    if (const int32_t s = qlExposureFactor(exposure, &k))
        return s;
    if (!m_toneFolded && !qlAllocTable(m_toneFolded, kFoldedToneEntries))
        return QL_RAW_NO_MEMORY;
    // The highest index the factor may reach: a factor of one gives 1023 * 8 = 8184. The fixed
    // 16376 is the same formula for a factor of 2.
    const double M = exposure >= 32 ? 16376.0 : (k * 1024.0 - 1.0) * 8.0;
    const int32_t* tone = m_tone.get();
    for (int32_t v = kFoldedToneLowest; v < kFoldedToneLowest + kFoldedToneEntries; ++v) {
        // The factor also scales the 512 of the index offset. A value of 100 gives index 612 at a
        // factor of one and 306 at one half.
        int32_t j = qlTrunc((v + 512) * k);
        if (j > M)
            j = qlTrunc(M);
        m_toneFolded[v - kFoldedToneLowest] = tone[qlClip(j, 0, kToneEntries - 1)];
    }
    m_foldedExposure = exposure;
    return 0;
}

// Loading and the conversion to red, green and blue work on whole line ranges first; the rest runs
// per pixel in place. The curve has to exist before FoldTone reads it, and both tables before the
// pixel loop.
int32_t qlEC223ColorProcs::ProcessLines(int32_t first, int32_t last)
{
    const qlEC223UserParams u = qlStageContext(*this).userParams;
    if (const int32_t s = LoadPlanes(first, last))
        return s;
    if (const int32_t s = YccToRgb(first, last))
        return s;
    const bool toned = u.plainDevelop == 0;
    if (toned) {
        if (!m_tone)
            if (const int32_t s = MakeToneTable())
                return s;
        if (const int32_t s = FoldTone(u.exposure))
            return s;
        if (!m_gain)
            if (const int32_t s = MakeGainTable())
                return s;
    }
    // The offsets are the file's words: their 32-bit products and differences wrap as the
    // camera's registers do.
    const int32_t oR = w32::mul(4, qlDevelopParam(*this, kColorOffsetR)),
                  oG = w32::mul(4, qlDevelopParam(*this, kColorOffsetR + 1)),
                  oB = w32::mul(4, qlDevelopParam(*this, kColorOffsetR + 2));
    // Shifted so that a clipped colour is the index itself: -512 reaches the first entry. It is
    // null when no curve applies, which the pixel code uses as its switch.
    const int32_t* tone = toned ? m_toneFolded.get() - kFoldedToneLowest : nullptr;
    // The gain is the file's word; one far outside any camera's would only overflow the product.
    const int64_t n = u.plainDevelop == 1 ? 8 : qlClip64(int64_t(qlDevelopParam(*this, kColorCbGain)) + 8, -65536, 65536);
    const int32_t* gain = m_gain.get();
    const int64_t h0 = qlColourParam(*this, kHue0), h1 = qlColourParam(*this, kHue0 + 1),
                  h2 = qlColourParam(*this, kHue0 + 2), h3 = qlColourParam(*this, kHue0 + 3);
    // Offsets, tone, colour differences, their gain and the hue turn, one pixel at a time: each
    // step reads only the pixel the step before it wrote.
    const auto pixel = [&](int32_t* p0, int32_t* p1, int32_t* p2, int32_t x) {
        // These limits are also the bounds of the folded table, so the lookup below relies on
        // them.
        int32_t R = qlClip(w32::sub(p0[x], oR), -512, 8191);
        int32_t G = qlClip(w32::sub(p1[x], oG), -512, 8191);
        int32_t B = qlClip(w32::sub(p2[x], oB), -512, 8191);
        if (tone)
            R = tone[R], G = tone[G], B = tone[B];
        // Plane 0 ends as red, not as a luminance; green and blue survive only within the two
        // differences.
        p0[x] = R;
        const int64_t r = R, g = G, b = B;
        // The weights sum to zero in both formulas, so a grey pixel has no colour difference. In
        // the second, n = 8 is a gain of one, and a file word of 4 gives 12 / 8 = 1.5.
        const int32_t c1 = int32_t(qlClip64((512 * r - 429 * g - 83 * b) / 1024, -4096, 4095));
        const int32_t c2 = int32_t(qlClip64(((512 * b - 172 * r - 340 * g) * n) / 8192, -4096, 4095));
        // Leaves before the gain table is touched, because it is not built without the tone curve.
        if (!tone) {
            p1[x] = c1, p2[x] = c2;
            return;
        }
        // The larger difference picks one gain for both, which keeps their ratio: -640 and 320
        // both use entry 20. A gain of 128 is one.
        const int64_t m = std::max(std::abs(int64_t(c1)), std::abs(int64_t(c2))) / 32;
        const int32_t e = gain[qlClip64(m, 0, kChromaGainEntries - 1)];
        const int64_t cr = int32_t(int64_t(c1) * e / 128), cb = int32_t(int64_t(c2) * e / 128);
        // Each difference receives a share of the other, with an extra weight when that other one
        // is negative. A weight word of 16 gives 128 / 1024, an eighth.
        const int64_t wb = 8 * h3 + (cb < 0 ? 8 * h1 : 0), wr = 8 * h2 + (cr < 0 ? 8 * h0 : 0);
        // Hue weights of a damaged file's words: the products wrap as 64-bit registers do.
        p1[x] = int32_t(cr + int64_t(uint64_t(cb) * uint64_t(wb)) / 1024);
        // Uses cr from before the turn, not the value just stored in plane 1.
        p2[x] = int32_t(cb + int64_t(uint64_t(cr) * uint64_t(wr)) / 1024);
    };
    return ForEachPixel(first, last, pixel);
}

}  // namespace ec223
