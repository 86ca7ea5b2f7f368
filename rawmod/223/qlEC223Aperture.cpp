/*
 * Produces detail planes, near zero where the picture is flat, and passes them through a
 * table-driven gain. A gained stage returns at once in a plain develop, finds its input by kind,
 * fills its own planes for the requested lines, and calls Upkeep before Apply, since Apply refuses
 * without a table. Apply overwrites the plane it reads, so it comes last. The mosaic stage at the
 * end has no gain table. A refusal partway leaves the planes as far as they were written.
 */
#include "qlEC223Aperture.h"

#include "qlEC223StageContext.h"
#include "qlRawModStatus.h"

namespace ec223 {

namespace {

constexpr int32_t kPrefilterKind = 55, kNotchKind = 37, kAFilterKind = 33, kWhiteBalanceKind = 30;
// What the two-dimensional stage answers for a vertical mode or a blend it has no kernel for.
constexpr int32_t kModeNotBuilt = 1;

bool plain(const qlcImgProc& stage)
{
    return qlStageContext(stage).userParams.plainDevelop == 1;
}

// The lines of an input plane k lines from each line of the stage: up to seven, from -3 on.
struct Column7 {
    const int32_t* y[7];
    int32_t at(int k, int32_t x) const { return y[k + 3][x]; }
};

// One absent line of the seven fails the request, also for a step that reads just the middle ones,
// so each caller needs three input lines above and below its own.
bool linesAround(qlcImgProc* in, int32_t plane, int32_t l, Column7* c)
{
    for (int k = -3; k <= 3; ++k)
        if (!(c->y[k + 3] = in->GetLineData(l + k, plane)))
            return false;
    return true;
}

}  // namespace

// Plane 0 takes a seven-column kernel and plane 1 a five-column one of the same input line; each
// plane has its own curve and table.
template <>
int32_t qlEC223WideGainHAPC_Procs::ProcessLines(int32_t first, int32_t last)
{
    if (plain(*this))
        return 0;
    qlcImgProc* in = qlLastInputOfKind(*this, kPrefilterKind);
    if (!in)
        return QL_RAW_BAD_SETTING;
    const int32_t l = m_layout.left, r = m_layout.right;
    // The edge kernels reach six columns in; a narrower area has no room for them.
    if (r - l < 6)
        return QL_RAW_BAD_SETTING;
    for (int32_t line = first; line <= last; ++line) {
        const int32_t* x = in->GetLineData(line, 1);
        int32_t* p0 = GetLineData(line, 0);
        int32_t* p1 = GetLineData(line, 1);
        if (!x || !p0 || !p1)
            return QL_RAW_MISSING;
        // The weights 1 -4 -1 8 -1 -4 1 sum to zero, so a flat line gives 0. The division
        // truncates towards zero: a sum of -7 gives 0, not -1.
        for (int32_t c = l + 3; c <= r - 3; ++c)
            p0[c] = (x[c - 3] + x[c + 3] + 8 * x[c] - x[c - 1] - x[c + 1] - 4 * (x[c - 2] + x[c + 2])) / 8;
        // The left columns lack neighbours, so their kernels use columns l to l + 6 and still sum
        // to zero. The added 24, 16 and 8 leave 3, 2 and 1 on a flat line.
        const int32_t tail = x[l + 4] + 4 * x[l + 5] - x[l + 6];
        p0[l] = (9 * x[l] - 4 * x[l + 1] - x[l + 2] - tail + 24) / 8;
        p0[l + 1] = (x[l] + 4 * x[l + 1] - x[l + 2] - tail + 16) / 8;
        p0[l + 2] = (x[l] - 4 * x[l + 1] + 7 * x[l + 2] - tail + 8) / 8;
        // The left kernels mirrored, with the constants negated: a flat line ends in -1, -2 and
        // -3.
        p0[r - 2] = (x[r - 6] - x[r - 4] - 4 * x[r - 5] - 4 * x[r - 3] + 7 * x[r - 2] + x[r] - 8) / 8;
        p0[r - 1] = (x[r - 6] - 4 * x[r - 5] - x[r - 4] - x[r - 2] + 4 * x[r - 1] + x[r] - 16) / 8;
        p0[r] = (x[r - 6] - 4 * x[r - 5] - x[r - 4] - x[r - 2] - 4 * x[r - 1] + 9 * x[r] - 24) / 8;
        for (int32_t c = l + 2; c <= r - 2; ++c)
            p1[c] = (2 * x[c] - x[c - 2] - x[c + 2]) / 2;
        p1[l] = (x[l] - x[l + 4] + 4) / 2;
        p1[l + 1] = (2 * x[l + 1] - x[l] - x[l + 4] + 2) / 2;
        p1[r - 1] = (2 * x[r - 1] - x[r - 4] - x[r] - 2) / 2;
        p1[r] = (x[r] - x[r - 4] - 4) / 2;
    }
    const qlEvenRange e = qlEvenRangeOf(m_layout);
    for (int k = 0; k < 2; ++k) {
        // The table is built on the first pass and then kept. A curve with coring -1 is built
        // again at each call, because that value also marks a table not yet made.
        if (const int32_t s = m_gain[k].Upkeep(qlcApcCurve::At(*this, k == 0 ? kHapcCurve0 : kHapcCurve1)))
            return s;
        if (const int32_t s = m_gain[k].Apply(*this, first, last, e.a, e.b, Plane(k)))
            return s;
    }
    return 0;
}

template <>
int32_t qlEC223WideGainVAPC_Procs::ProcessLines(int32_t first, int32_t last)
{
    if (plain(*this))
        return 0;
    qlcImgProc* in = qlLastInputOfKind(*this, kNotchKind);
    if (!in)
        return QL_RAW_BAD_SETTING;
    const int32_t l = m_layout.left, r = m_layout.right;
    for (int32_t line = first; line <= last; ++line) {
        Column7 y;
        int32_t* p0 = GetLineData(line, 0);
        int32_t* p1 = GetLineData(line, 1);
        if (!linesAround(in, 0, line, &y) || !p0 || !p1)
            return QL_RAW_MISSING;
        for (int32_t c = l; c <= r; ++c)
            p1[c] = (y.at(-3, c) - 4 * y.at(-2, c) - y.at(-1, c) + 8 * y.at(0, c) - y.at(1, c) - 4 * y.at(2, c) +
                     y.at(3, c)) /
                    4;
        // Needs plane 1 complete for the line, as it reads the next column too. The edge columns
        // count their pair twice, which keeps the weight sum at 4.
        for (int32_t c = l + 1; c < r; ++c)
            p0[c] = (p1[c - 1] + 2 * p1[c] + p1[c + 1]) / 4;
        p0[l] = ((p1[l] + p1[l + 1]) * 2) / 4;
        p0[r] = ((p1[r - 1] + p1[r]) * 2) / 4;
    }
    if (const int32_t s = m_gain[0].Upkeep(qlcApcCurve::At(*this, kVapcCurve)))
        return s;
    const qlEvenRange e = qlEvenRangeOf(m_layout);
    return m_gain[0].Apply(*this, first, last, e.a, e.b, Plane(0));
}

// The detail is a short vertical smoothing of the input minus a blend of two wider low passes. All
// three are held at 16 times the sample, so a flat 100 gives 1600 - 1600 = 0.
template <>
int32_t qlEC223WideGainRAPC_Procs::ProcessLines(int32_t first, int32_t last)
{
    if (plain(*this))
        return 0;
    qlcImgProc* in = qlLastInputOfKind(*this, kNotchKind);
    if (!in)
        return QL_RAW_BAD_SETTING;
    // All steps use this even range: left 5 and right 9 give columns 4 to 10, so the planes need
    // room for up to two columns past the right edge.
    const qlEvenRange e = qlEvenRangeOf(m_layout);
    const int32_t a = e.a, b = e.b;
    // Each step over all lines, so that a refusal leaves the planes of the steps before it.
    const auto eachLine = [&](auto step) -> int32_t {
        for (int32_t line = first; line <= last; ++line) {
            Column7 y;
            int32_t* p[3] = {GetLineData(line, 0), GetLineData(line, 1), GetLineData(line, 2)};
            if (!linesAround(in, 0, line, &y) || !p[0] || !p[1] || !p[2])
                return QL_RAW_MISSING;
            step(y, p);
        }
        return 0;
    };
    std::vector<int32_t> row;
    // Filters from a copy of the line, since column c - 1 is already overwritten when column c is
    // worked out.
    const auto smooth = [&](int32_t* p) {
        row.assign(p + a, p + b + 1);
        const auto q = [&](int32_t c) { return row[size_t(c - a)]; };
        for (int32_t c = a + 1; c < b; ++c)
            p[c] = (q(c - 1) + 2 * q(c) + q(c + 1)) / 4;
        p[a] = ((q(a) + q(a + 1)) * 2) / 4;
        p[b] = ((q(b - 1) + q(b)) * 2) / 4;
    };
    if (const int32_t s = eachLine([&](const Column7& y, int32_t** p) {
            for (int32_t c = a; c <= b; ++c)
                p[0][c] = y.at(-2, c) + 4 * y.at(-1, c) + 6 * y.at(0, c) + 4 * y.at(1, c) + y.at(2, c);
        }))
        return s;
    if (qlDevelopParam(*this, kRapcSmoothMode) != 0)
        return QL_RAW_BAD_SETTING;
    if (const int32_t s = eachLine([&](const Column7&, int32_t** p) { smooth(p[0]); }))
        return s;
    if (qlDevelopParam(*this, kRapcVerMode) != 0)
        return kModeNotBuilt;
    // The weights sum to 64, so the division by 4 brings plane 1 to the same 16 times the sample
    // as plane 0.
    if (const int32_t s = eachLine([&](const Column7& y, int32_t** p) {
            for (int32_t c = a; c <= b; ++c)
                p[1][c] = (-y.at(-3, c) + 2 * y.at(-2, c) + 17 * y.at(-1, c) + 28 * y.at(0, c) + 17 * y.at(1, c) +
                           2 * y.at(2, c) - y.at(3, c)) /
                          4;
        }))
        return s;
    if (qlDevelopParam(*this, kRapcHorMode) != 2)
        return QL_RAW_BAD_SETTING;
    // Divides by its own weight sum of 16, so the two columns left untouched at each end stay on
    // the same scale.
    if (const int32_t s = eachLine([&](const Column7&, int32_t** p) {
            row.assign(p[1] + a, p[1] + b + 1);
            const auto q = [&](int32_t c) { return row[size_t(c - a)]; };
            for (int32_t c = a + 2; c <= b - 2; ++c)
                p[1][c] = (-q(c - 2) + 4 * q(c - 1) + 10 * q(c) + 4 * q(c + 1) - q(c + 2)) / 16;
        }))
        return s;
    const int32_t k = qlDevelopParam(*this, kRapcBlend);
    if (const int32_t s = eachLine([&](const Column7& y, int32_t** p) {
            for (int32_t c = a; c <= b; ++c)
                p[2][c] = (y.at(-1, c) + 2 * y.at(0, c) + y.at(1, c)) * 4;
        }))
        return s;
    if (k < 0)
        return kModeNotBuilt;
    // The blend counts in eighths: 0 takes plane 0 alone, 8 takes plane 1 alone. The 64-bit
    // products keep large blend words from overflowing, and the shift rounds down where the
    // divisions above truncate.
    if (const int32_t s = eachLine([&](const Column7&, int32_t** p) {
            for (int32_t c = a; c <= b; ++c)
                p[0][c] = int32_t(p[2][c] - (((8 - int64_t(k)) * p[0][c] + int64_t(k) * p[1][c]) >> 3));
        }))
        return s;
    if (const int32_t s = m_gain[0].Upkeep(qlcApcCurve::At(*this, kRapcCurve)))
        return s;
    return m_gain[0].Apply(*this, first, last, a, b, Plane(0));
}

template <>
int32_t qlEC223WideGainAAPC_Procs::ProcessLines(int32_t first, int32_t last)
{
    if (plain(*this))
        return 0;
    if (const int32_t s = m_gain[0].Upkeep(qlcApcCurve::At(*this, kAapcCurve)))
        return s;
    // The level input is checked ahead of the copy so that the plane is not overwritten when Apply
    // would refuse; Apply looks it up again itself.
    qlcImgProc* af = qlLastInputOfKind(*this, kAFilterKind);
    if (!af || !qlLastInputOfKind(*this, 92))
        return QL_RAW_BAD_SETTING;
    const qlEvenRange e = qlEvenRangeOf(m_layout);
    for (int32_t line = first; line <= last; ++line) {
        const int32_t* d = af->GetLineData(line, 1);
        int32_t* p = GetLineData(line, 0);
        if (!d || !p)
            return QL_RAW_MISSING;
        // Copied because the gain writes over the plane it reads, and the input's plane has to
        // stay as it is.
        for (int32_t c = e.a; c <= e.b; ++c)
            p[c] = d[c];
    }
    return m_gain[0].Apply(*this, first, last, e.a, e.b, Plane(0));
}

qlEC223MosaicEdgeY2BC_BcGainProcs::qlEC223MosaicEdgeY2BC_BcGainProcs(const char* name, qlcImgLayout layout,
                                                                     int32_t sampleSize)
    : qlcImgProc(name, 7, layout, sampleSize, 2)
{
    m_kind = kKind;
}

int32_t qlEC223MosaicEdgeY2BC_BcGainProcs::ProcessLines(int32_t first, int32_t last)
{
    if (plain(*this))
        return 0;
    qlcImgProc* in = Input(0);
    if (!in || in->Kind() != kWhiteBalanceKind)
        return QL_RAW_BAD_SETTING;
    const int32_t a = 2 * (m_layout.left / 2), a2 = 2 * (m_layout.right / 2);
    // The measures reach three columns each side inside the range.
    if (a2 - a < 6 || a2 + 3 >= m_width)
        return QL_RAW_BAD_SETTING;
    for (int32_t line = first; line <= last; ++line) {
        Column7 y;
        int32_t* p = GetLineData(line, 0);
        int32_t* q = GetLineData(line, 1);
        if (!linesAround(in, 0, line, &y) || !p || !q)
            return QL_RAW_MISSING;
        // The two cases below alternate with this number plus the column; a line number relative
        // to the buffer would swap them whenever m_currentLine is odd.
        const int32_t absolute = m_currentLine + line;
        for (int32_t c = a; c <= a2 + 3; ++c)
            p[c] = ((absolute + c) & 1) != 0 ? 8 * y.at(0, c) - 4 * (y.at(-2, c) + y.at(2, c))
                                             : 2 * (y.at(-1, c) + y.at(1, c) - y.at(-3, c) - y.at(3, c));
        const auto measure = [](int64_t d) { return int32_t(d / 8 < 0 ? -(d / 8) : d / 8); };
        for (int32_t c = a + 3; c <= a2 - 1; ++c)
            q[c] = measure(4 * int64_t(p[c]) + p[c - 1] + p[c + 1] - 2 * (int64_t(p[c - 2]) + p[c + 2]) -
                           (int64_t(p[c - 3]) + p[c + 3]));
        // Near either end, a neighbour outside columns a to a2 + 2 is replaced by doubling its
        // partner on the other side, so the weights still sum to zero.
        q[a] = measure(4 * int64_t(p[a]) + 2 * p[a + 1] - 4 * p[a + 2] - 2 * p[a + 3]);
        q[a + 1] = measure(int64_t(p[a]) + 4 * p[a + 1] + p[a + 2] - 4 * p[a + 3] - 2 * p[a + 4]);
        q[a + 2] = measure(-2 * int64_t(p[a]) + p[a + 1] + 4 * p[a + 2] + p[a + 3] - 2 * p[a + 4] - 2 * p[a + 5]);
        int32_t c = a2;
        q[c] = measure(4 * int64_t(p[c]) + p[c - 1] + p[c + 1] - 2 * p[c - 2] - 2 * p[c + 2] - 2 * p[c - 3]);
        c = a2 + 1;
        q[c] = measure(4 * int64_t(p[c]) + p[c - 1] + p[c + 1] - 4 * p[c - 2] - 2 * p[c - 3]);
        c = a2 + 2;
        q[c] = measure(4 * int64_t(p[c]) + 2 * p[c - 1] - 4 * p[c - 2] - 2 * p[c - 3]);
    }
    return 0;
}

}  // namespace ec223
