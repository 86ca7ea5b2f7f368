#include "qlP02TarnAperture.h"

#include <vector>

#include "detail/qlSevenTapsLine.h"
#include "qlP02TarnAccess.h"
#include "qlP02TarnGainTable.h"
#include "qlRawModStatus.h"

namespace p02 {

namespace {

enum : int32_t { kMixKind = 70, kInterpolationKind = 32 };
// Byte offsets in an aperture set.
enum : int32_t {
    kHorizontalCode = 4, kVerticalCode = 6, kSmoothingCode = 8, kBandCode0 = 12, kBandCode1 = 14, kBlendWeight = 16,
    kCurveNear = 20, kCurveWide = 36, kCurveVertical = 52, kCurveBand = 68
};
constexpr int16_t kHorizontalFilter = 32, kSmoothing = 6;

// The work columns: x0 = 2 x (left / 2), x1 = 2 x (right / 2); the stages write x0 ... x1 + 2.
struct Columns {
    int32_t x0, x1;
};

Columns columnsOf(const qlcImgLayout& layout)
{
    // Integer halving drops the odd bit, so both ends are even: left 4 and right 11 give 4 and 10,
    // and columns 4 to 12 are written.
    return {2 * (layout.left / 2), 2 * (layout.right / 2)};
}

bool plainLuminance(const qlcRawInfo* raw)
{
    return qlBodyOf(raw).skip == 1;
}

int16_t setWord(const qlcRawInfo* raw, int32_t set, int32_t byte)
{
    return qlTarnWord(raw, set + byte);
}

// The gain step of a plane: the table of the set's curve, then the detail through it.
int32_t applyGain(qlcImgProc& stage, qlTable<int16_t>& table, int32_t curve, int plane, int32_t first, int32_t last,
                  int32_t divisor)
{
    if (const int32_t s = qlHoldTarnGainTable(stage.RawInfo(), curve, table))
        return s;
    const Columns c = columnsOf(stage.Layout());
    return qlApplyTarnGainTable(first, last, c.x0, c.x1 + 2, table.get(), stage.Plane(plane), divisor);
}

// The input lines around line l of plane 0: rows[k + 3] is line l + k.
bool windowOf(qlcImgProc& in, int32_t l, const int32_t* rows[7])
{
    // The search stops at the first line that is missing, so after false the rest of rows is unset
    // and must not be read.
    for (int k = -3; k <= 3; ++k)
        if (!(rows[k + 3] = in.GetLineData(l + k, 0)))
            return false;
    return true;
}

// A vertical filter of seven taps over the window, divided; columns x0 ... x1 + 2.
void verticalFilter(const int32_t* const rows[7], int32_t* out, Columns c, const int32_t taps[7], int32_t divisor)
{
    qlSevenTapsLineApply({rows, taps, 1, divisor, out}, c.x0, c.x1 + 2);
}

// Five horizontal taps on the line's values before the pass, divided; columns x0 + 2 ... x1.
void horizontalFive(int32_t* line, Columns c, const int32_t taps[5], int32_t divisor)
{
    const std::vector<int32_t> o(line, line + c.x1 + 3);
    // Column x + 2 of the line takes the five values from column x of the copy: lines 1 ... 5 of
    // the seven are the copy shifted a column further each time; the outer two have no tap.
    const int32_t* shifted[7] = {o.data(), o.data(), o.data() + 1, o.data() + 2, o.data() + 3, o.data() + 4, o.data()};
    const int32_t seven[7] = {0, taps[0], taps[1], taps[2], taps[3], taps[4], 0};
    qlSevenTapsLineApply({shifted, seven, 1, divisor, line + 2}, c.x0, c.x1 - 2);
}

// Both tap sets add up to 16: divided by 16 they keep a flat level, divided by 4 they raise it
// fourfold.
constexpr int32_t kBinomial5[5] = {1, 4, 6, 4, 1};
constexpr int32_t kPeaked5[5] = {-1, 4, 10, 4, -1};

}  // namespace

qlcHAPC_ProcsTarn::qlcHAPC_ProcsTarn(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 1, layout, sampleSize, 2)
{
    m_kind = kKind;
}

int32_t qlcHAPC_ProcsTarn::ProcessLines(int32_t first, int32_t last)
{
    if (plainLuminance(m_raw))
        return 0;
    for (int plane = 0; plane < 2; ++plane)
        if (const int32_t s = HorDetail(first, last, plane))
            return s;
    if (const int32_t s = applyGain(*this, m_tables[0], kCurveNear, 0, first, last, 16))
        return s;
    return applyGain(*this, m_tables[1], kCurveWide, 1, first, last, 16);
}

int32_t qlcHAPC_ProcsTarn::HorDetail(int32_t first, int32_t last, int plane)
{
    int32_t set = 0;
    if (const int32_t s = qlApertureSet(m_raw, &set))
        return s;
    // qlTarnWord answers 0 when there is no tuning to read, so that case also ends here with 1.
    if (setWord(m_raw, set, kHorizontalCode) != kHorizontalFilter)
        return 1;
    qlcImgProc* mix = qlLastInputOfKind(*this, kMixKind);
    if (!mix)
        return QL_RAW_BAD_SETTING;
    const Columns c = columnsOf(m_layout);
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* in = mix->GetLineData(l, 1);
        int32_t* out = GetLineData(l, plane);
        if (!in || !out)
            return QL_RAW_MISSING;
        // The near detail leaves two columns at each end, the wide one three.
        const int32_t edge = plane == 0 ? 2 : 3;
        // The gain step covers x0 to x1 + 2, so the end columns that the filter skips need a
        // defined value; 0 means no detail.
        for (int32_t x = c.x0; x <= c.x1 + 2; ++x)
            out[x] = 0;
        // The edge keeps the outermost taps inside the work columns. Both tap sets add up to 0, so
        // a flat line gives no detail. A single column 100 above its neighbours gives 200 / 4 = 50
        // in the near plane and 800 / 16 = 50 in the wide one, with -25 two columns away in both.
        for (int32_t x = c.x0 + edge; x <= c.x1 + 2 - edge; ++x)
            out[x] = plane == 0 ? (2 * in[x] - in[x - 2] - in[x + 2]) / 4
                                : (8 * in[x] - in[x - 1] - in[x + 1] - 4 * (in[x - 2] + in[x + 2]) + in[x - 3] +
                                   in[x + 3]) / 16;
    }
    return 0;
}

qlcVAPC_ProcsTarn::qlcVAPC_ProcsTarn(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 7, layout, sampleSize, 1)
{
    m_kind = kKind;
}

int32_t qlcVAPC_ProcsTarn::ProcessLines(int32_t first, int32_t last)
{
    if (plainLuminance(m_raw))
        return 0;
    if (const int32_t s = VerDetail(first, last))
        return s;
    // The smoothing rewrites plane 0 in place, so it has to stand between the vertical filter that
    // fills the plane and the gain step.
    if (const int32_t s = HorSmooth(first, last))
        return s;
    return applyGain(*this, m_table, kCurveVertical, 0, first, last, 2);
}

int32_t qlcVAPC_ProcsTarn::VerDetail(int32_t first, int32_t last)
{
    int32_t set = 0;
    if (const int32_t s = qlApertureSet(m_raw, &set))
        return s;
    const int16_t code = setWord(m_raw, set, kVerticalCode);
    qlcImgProc* in = qlLastInputOfKind(*this, kInterpolationKind);
    if (!in)
        return QL_RAW_BAD_SETTING;
    static constexpr int32_t kSecondDifference[7] = {0, -1, 0, 2, 0, -1, 0};
    static constexpr int32_t kSevenLines[7] = {1, -4, -1, 8, -1, -4, 1};
    // Another code leaves the plane as it was.
    if (code != 0 && code != 5)
        return 0;
    const Columns c = columnsOf(m_layout);
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* rows[7];
        int32_t* out = GetLineData(l, 0);
        if (!out || !windowOf(*in, l, rows))
            return QL_RAW_MISSING;
        verticalFilter(rows, out, c, code == 0 ? kSecondDifference : kSevenLines, code == 0 ? 2 : 8);
    }
    return 0;
}

int32_t qlcVAPC_ProcsTarn::HorSmooth(int32_t first, int32_t last)
{
    int32_t set = 0;
    if (const int32_t s = qlApertureSet(m_raw, &set))
        return s;
    if (setWord(m_raw, set, kSmoothingCode) != kSmoothing)
        return 1;
    const Columns c = columnsOf(m_layout);
    for (int32_t l = first; l <= last; ++l) {
        int32_t* line = GetLineData(l, 0);
        if (!line)
            return QL_RAW_MISSING;
        // The two columns at each end are outside this filter's range and keep their unsmoothed
        // vertical detail.
        horizontalFive(line, c, kBinomial5, 16);
    }
    return 0;
}

qlcRAPC_ProcsTarn::qlcRAPC_ProcsTarn(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 7, layout, sampleSize, 3)
{
    m_kind = kKind;
}

int32_t qlcRAPC_ProcsTarn::ProcessLines(int32_t first, int32_t last)
{
    if (plainLuminance(m_raw))
        return 0;
    qlcImgProc* in = qlLastInputOfKind(*this, kInterpolationKind);
    if (!in)
        return QL_RAW_BAD_SETTING;
    int32_t set = 0;
    if (const int32_t s = qlApertureSet(m_raw, &set))
        return s;
    // Smooth fills all three planes and stops with an error on a missing line, which is why the
    // blend below uses the same lines without a check.
    if (const int32_t s = Smooth(first, last, *in, set))
        return s;
    // The weight counts eighths: 0 subtracts plane 0 alone, 8 plane 1 alone. With weight 2 and
    // planes 1440, 1520 and 1600, the detail is (12800 - 8640 - 3040) / 8 = 140. Where all three
    // planes hold the same level the detail is 0.
    const int32_t weight = setWord(m_raw, set, kBlendWeight);
    if (weight < 0)
        return 1;
    const Columns c = columnsOf(m_layout);
    for (int32_t l = first; l <= last; ++l) {
        int32_t* p0 = GetLineData(l, 0);
        const int32_t* p1 = GetLineData(l, 1);
        const int32_t* p2 = GetLineData(l, 2);
        for (int32_t x = c.x0; x <= c.x1 + 2; ++x)
            p0[x] = (8 * p2[x] - (8 - weight) * p0[x] - weight * p1[x]) / 8;
    }
    return applyGain(*this, m_table, kCurveBand, 0, first, last, 8);
}

// Planes 0 and 1 vertically then horizontally by their codes, plane 2 the narrow vertical
// smoothing; every smoothing keeps a flat input at sixteen times its level.
int32_t qlcRAPC_ProcsTarn::Smooth(int32_t first, int32_t last, qlcImgProc& in, int32_t set)
{
    // The taps add up to 16, 64, 64 and 16. With the divisors 4, 16, 16 and 1 used below, the
    // first three give four times the input and the horizontal pass supplies another factor of
    // four away from the ends; the narrow one reaches sixteen at once. A flat 100 becomes 400 and
    // then 1600.
    static constexpr int32_t kFive[7] = {0, 1, 4, 6, 4, 1, 0};
    static constexpr int32_t kSeven[7] = {1, 6, 15, 20, 15, 6, 1};
    static constexpr int32_t kSevenPeaked[7] = {-1, 2, 17, 28, 17, 2, -1};
    static constexpr int32_t kNarrow[7] = {0, 0, 4, 8, 4, 0, 0};
    const int16_t code0 = setWord(m_raw, set, kBandCode0), code1 = setWord(m_raw, set, kBandCode1);
    const Columns c = columnsOf(m_layout);
    // Horizontal code 0: [1 2 1] undivided with doubled ends; 3: [1 4 6 4 1] / 4; 2: the peaked
    // five taps / 4, which on plane 1 also scale the four end columns by 4.
    const auto horizontal = [&c](int32_t* line, int16_t code, bool scaleEnds) {
        if (code == 0) {
            const std::vector<int32_t> o(line, line + c.x1 + 3);
            // Only one neighbour exists inside the range, so both values count double and the
            // weights still add up to 4, as in [1 2 1].
            line[c.x0] = 2 * (o[size_t(c.x0)] + o[size_t(c.x0 + 1)]);
            for (int32_t x = c.x0 + 1; x <= c.x1 + 1; ++x)
                line[x] = o[size_t(x - 1)] + 2 * o[size_t(x)] + o[size_t(x + 1)];
            line[c.x1 + 2] = 2 * (o[size_t(c.x1 + 1)] + o[size_t(c.x1 + 2)]);
            return 0;
        }
        if (code != 2 && code != 3)
            return int32_t(QL_RAW_BAD_SETTING);
        horizontalFive(line, c, code == 3 ? kBinomial5 : kPeaked5, 4);
        // horizontalFive skips these columns, so they still hold four times the input from the
        // vertical pass; the factor brings them to the sixteen of the columns between.
        if (code == 2 && scaleEnds)
            for (int32_t x : {c.x0, c.x0 + 1, c.x1 + 1, c.x1 + 2})
                line[x] *= 4;
        return 0;
    };
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* rows[7];
        int32_t* p[3] = {GetLineData(l, 0), GetLineData(l, 1), GetLineData(l, 2)};
        if (!p[0] || !p[1] || !p[2] || !windowOf(in, l, rows))
            return QL_RAW_MISSING;
        verticalFilter(rows, p[0], c, kFive, 4);
        if (const int32_t s = horizontal(p[0], code0, false))
            return s;
        if (code1 < 0 || code1 > 2)
            return 1;
        // One code steers both passes: 2 takes five lines over 4 and then the peaked horizontal
        // taps, 0 takes the peaked seven lines over 16 and then [1 2 1]. The divisor must change
        // together with the taps.
        verticalFilter(rows, p[1], c, code1 == 2 ? kFive : code1 == 1 ? kSeven : kSevenPeaked, code1 == 2 ? 4 : 16);
        if (const int32_t s = horizontal(p[1], code1, true))
            return s;
        verticalFilter(rows, p[2], c, kNarrow, 1);
    }
    return 0;
}

}  // namespace p02
