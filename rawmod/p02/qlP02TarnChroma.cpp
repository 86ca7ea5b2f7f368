/*
 * Scales the matrix's two colour differences by a weight looked up from local brightness and by
 * two white-balance gains. ProcessLines builds the table through MakeTable on first use and then
 * keeps it, so later changes to the tuning or the white balance do not reach a table already held.
 * For each pixel it sums neighbouring samples of the brightness inputs into a level, turns that
 * into a table index, and writes the scaled differences to planes 0 and 1. Plane 2 is set to 0.
 * The reduced path takes its brightness from one stage, the full path from two.
 */
#include "qlP02TarnChroma.h"

#include <algorithm>

#include "colour/qlcCSupProc.h"
#include "qlP02TarnAccess.h"
#include "qlRawModStatus.h"

namespace p02 {

namespace {

enum : int32_t {
    kDarkCurveType = 874, kSecondSlopeCode = 876, kFirstSlopeCode = 878, kKneeFlag = 880, kThirdSlope = 882
};
enum : int { kAwbKneePosition = 20, kAwbKneeLevel = 21, kAwbSecondKnee = 22, kAwbGain1 = 12, kAwbGain0 = 13 };
constexpr int32_t kInterpolationKind = 62, kMatrixKind = 64, kHorFilterKind = 3, kReducedBalanceKind = 46;
constexpr int32_t kUnity = 128;

// The fraction is dropped towards zero: 127.9 becomes 127 and -0.9 becomes 0.
int32_t truncated(double v)
{
    return int32_t(v);
}

}  // namespace

qlcCSupProcTarn::qlcCSupProcTarn(const char* name, qlcImgLayout layout) : qlcImgProc(name, 1, layout, 4, 3)
{
    m_kind = kKind;
}

int32_t qlcCSupProcTarn::MakeTable()
{
    // The words are stored signed but handed on as unsigned 16-bit values, so a stored -1 arrives
    // as 65535.
    const auto word = [this](int32_t offset) { return uint16_t(qlTarnWord(m_raw, offset)); };
    qlCSupCurveParams c{};
    if (const int32_t s = qlcCSupProc::GetCurveParams(
            word(kDarkCurveType), uint16_t(qlAwbWord(m_raw, kAwbKneePosition)), uint16_t(qlAwbWord(m_raw, kAwbKneeLevel)),
            word(kFirstSlopeCode), word(kSecondSlopeCode), uint16_t(qlAwbWord(m_raw, kAwbSecondKnee)), word(kKneeFlag),
            word(kThirdSlope), &c))
        return s;
    // Where the dark ramp reaches unity, and where the first falling line leaves it.
    const int32_t a = c.darkSlope != 0.0 ? truncated((kUnity - c.darkIntercept) / c.darkSlope) : 0;
    // A slope of 0 never crosses unity and would divide by zero, so the crossing is then put at 0.
    // With slope1 = -0.5 and intercept1 = 328, b is (128 - 328) / -0.5 = 400.
    const int32_t b = c.slope1 != 0.0 ? truncated((kUnity - c.intercept1) / c.slope1) : 0;
    const int32_t x1 = c.kneePosition, x2 = c.secondBreak;
    if (!qlAllocTable(m_table, kEntries))
        return QL_RAW_NO_MEMORY;
    // A table that cannot be built is not kept for the next lines.
    if (a >= kEntries || b >= kEntries || x1 >= kEntries || x2 >= kEntries) {
        // ProcessLines takes a held table as finished, so an unfilled one must go; the next call
        // then tries again and reports the same error.
        m_table.reset();
        return QL_RAW_BAD_SETTING;
    }
    // Each range starts after the end of the one before it, whatever that one held.
    const auto fill = [this](int32_t from, int32_t to, auto value) {
        qlFillTableRange(m_table.get(), kEntries, from, to, value);
    };
    // With a slope of 2 and an intercept of 10, a is 59: entry 0 holds 10 and entry 59 reaches
    // 128.
    fill(0, a, [&](int32_t i) { return std::min(truncated(i * c.darkSlope + c.darkIntercept), kUnity); });
    fill(a + 1, b, [](int32_t) { return kUnity; });
    // If b lies below a, the unity range is empty and this line overwrites the ramp from b + 1 on.
    fill(b + 1, x1, [&](int32_t i) { return std::min(truncated(i * c.slope1 + c.intercept1), kUnity); });
    fill(x1 + 1, x2, [&](int32_t i) { return std::max(truncated(i * c.slope2 + c.intercept2), 0); });
    fill(x2 + 1, kEntries - 1, [&](int32_t i) { return std::max(truncated(i * c.slope3 + c.intercept3), 0); });
    return 0;
}

int32_t qlcCSupProcTarn::ProcessLines(int32_t first, int32_t last)
{
    const qlcDevelopParams block = qlBodyOf(m_raw);
    const int64_t g0 = block.skip == 1 ? kUnity : qlAwbWord(m_raw, kAwbGain0);
    const int64_t g1 = block.skip == 1 ? kUnity : qlAwbWord(m_raw, kAwbGain1);
    if (!m_table)
        if (const int32_t s = MakeTable())
            return s;
    const bool reduced = qlReducedPath(m_raw);
    qlcImgProc* planes = qlLastInputOfKind(*this, reduced ? kReducedBalanceKind : kInterpolationKind);
    qlcImgProc* matrix = qlLastInputOfKind(*this, kMatrixKind);
    qlcImgProc* filter = reduced ? planes : qlLastInputOfKind(*this, kHorFilterKind);
    if (!planes || !matrix || !filter)
        return reduced ? QL_RAW_BAD_SETTING : QL_RAW_MISSING;
    const int32_t k = reduced ? 4 : 1;
    const int32_t L = m_layout.left, R = m_layout.right;
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* A = planes->GetLineData(l, 0);
        const int32_t* B = planes->GetLineData(l, 3);
        const int32_t* C = filter->GetLineData(l, reduced ? 4 : 0);
        const int32_t* M1 = matrix->GetLineData(l, 1);
        const int32_t* M2 = matrix->GetLineData(l, 2);
        int32_t* o0 = GetLineData(l, 0);
        int32_t* o1 = GetLineData(l, 1);
        int32_t* o2 = GetLineData(l, 2);
        if (!A || !B || !C || !M1 || !M2 || !o0 || !o1 || !o2)
            return QL_RAW_MISSING;
        for (int32_t x = L; x <= R; ++x) {
            int32_t level;
            // The end columns have one neighbour, so the pair's weights are doubled. A still
            // counts 4 and B 8 in total, and the level does not jump at the borders.
            if (x == L)
                level = k * C[x] + 4 * (B[x] + B[x + 1]) + 2 * (A[x] + A[x + 1]);
            else if (x == R)
                level = k * C[x] + 4 * (B[x] + B[x - 1]) + 2 * (A[x] + A[x - 1]);
            else
                level = (A[x - 1] + 2 * A[x] + A[x + 1]) + k * C[x] + 2 * (B[x - 1] + 2 * B[x] + B[x + 1]);
            // A level of 65536 selects entry 256 - 32 = 224. Levels below 8448 share entry 0, and
            // those from 270080 up share the last entry.
            const int64_t w = m_table[size_t(std::clamp(level / 256 - 32, 0, kEntries - 1))];
            // 16384 is 128 x 128, so a weight and a gain of 128 leave the difference unchanged,
            // while a weight of 64 halves it. The 64-bit gains keep the triple product from
            // overflowing 32 bits.
            o0[x] = int32_t(w * g0 * M1[x] / 16384);
            o1[x] = int32_t(w * g1 * M2[x] / 16384);
            o2[x] = 0;
        }
    }
    return 0;
}

}  // namespace p02
