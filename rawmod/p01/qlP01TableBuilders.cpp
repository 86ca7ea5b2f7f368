/*
 * Turns short records of signed words into tables of 16-bit entries. The two tone curves pick a
 * piece by the input and evaluate a quadratic in integers from that piece's start; the other four
 * builders derive straight lines from slopes or slope codes, find where the lines meet, and fill
 * the table in one pass. Nothing is kept between calls, and the caller must size each table for
 * the counts it passes.
 */
#include "qlP01TableBuilders.h"

#include <algorithm>
#include <cstddef>

namespace p01 {

namespace {

int32_t postShift(int32_t v, int16_t code)
{
    return code >= 1 && code <= 3 ? v >> code : v;
}

// A piece of a curve of pieces: where it starts and its words in the curve's table.
struct CurvePiece {
    int32_t base;
    const int16_t* words;
};

// The piece x falls in: the first whose next piece starts beyond x, else the last.
template <size_t N>
CurvePiece pieceOf(int32_t x, const int32_t (&starts)[N], const int16_t* table, const int (&words)[N])
{
    size_t i = 0;
    // The starts must ascend for this search. An x equal to a start opens that piece at distance
    // 0, so 1008 belongs to the piece starting there.
    while (i + 1 < N && x >= starts[i + 1])
        ++i;
    return {starts[i], table + words[i]};
}

struct Segment {
    float slope;
    float intercept;
};

// The line through (knee, level) of a slope; slope 0 is the flat 1024 of no reduction.
Segment throughKnee(float slope, float knee, float level)
{
    return slope == 0.0f ? Segment{0.0f, 1024.0f} : Segment{slope, level - knee * slope};
}

float highlightShoulder(int16_t code)
{
    switch (code) {
    case 1: return -0.5f;
    case 2: return -0.25f;
    case 4: return -1.0f;
    case 5: return -1.5f;
    case 6: return -1.25f;
    case 7: return -0.75f;
    case 8: return -2.0f;
    case 11: return -1.75f;
    default: return 0.0f;  // 0, and codes the working parameters never hold
    }
}

float highlightSteep(int16_t code)
{
    switch (code) {
    case 1: return -2.0f;
    case 2: return -1.0f;
    case 4: return -4.0f;
    case 5: return -6.0f;
    case 6: return -5.0f;
    case 7: return -3.0f;
    case 8: return -8.0f;
    case 11: return -7.0f;
    default: return 0.0f;
    }
}

float coringSlope(int16_t code)
{
    static constexpr float kSlopes[12] = {0.1875f, 0.25f, 0.3125f, 0.0f, 0.375f, 0.5f,
                                          0.625f, 0.75f, 0.875f, 1.0f, 1.25f, 1.5f};
    return code >= 0 && code < 12 ? kSlopes[code] : 0.0f;
}

float coringThirdSlope(int16_t code)
{
    static constexpr float kSlopes[12] = {0.375f, 0.5f, 0.625f, 0.0f, 0.75f, 1.0f,
                                          1.25f, 1.5f, 1.75f, 2.0f, 2.5f, 3.0f};
    // The third line's slopes are per 1024 inputs, so it is nearly flat: code 9 rises by 2 over
    // 1024 entries.
    return code >= 0 && code < 12 ? kSlopes[code] / 1024.0f : 0.0f;
}

}  // namespace

uint16_t VkfPlay_CurveA(int32_t x, const int16_t* a)
{
    const int32_t starts[] = {0, 4 * a[0], 1008, 1920, 3312, 4 * a[26]};
    static constexpr int kWords[] = {1, 6, 11, 16, 21, 27};
    const auto [base, g] = pieceOf(x, starts, a, kWords);
    const int32_t d = x - base;
    // With d = 64, g[1] = 64 and g[2] = 8, q is 64 and t is 4160; the shift by 6 makes 65, to
    // which g[0] adds its multiple of 32.
    const int32_t q = (d * g[2] * d) / 512;
    const int32_t t = q + g[1] * d;
    int32_t v = g[4] == 1 ? t >> 8 : t >> 6;
    v = postShift(v, g[3]);
    v += g[0] * 32;
    return uint16_t(std::clamp(v, 0, 8191));
}

int16_t VkfPlay_CurveB(int32_t x, const int16_t* b)
{
    const int32_t starts[] = {4 * b[0], 0, 4 * b[7], 1008, 1920, 3312, 4 * b[38]};
    static constexpr int kWords[] = {1, 8, 14, 20, 26, 32, 39};
    // Inputs below the lower limit all take the limit's value, and the first piece runs from that
    // limit up to 0.
    x = std::max(x, starts[0]);
    const auto [base, g] = pieceOf(x, starts, b, kWords);
    const int32_t d = x - base;
    const int32_t q = (d * g[2] * d) / (g[5] == 1 ? 256 : 512);
    // The conversion cuts toward zero where the shifts round down: -65 gives -1 here, but -65 >> 6
    // would give -2.
    int32_t v = int32_t(double(q + g[1] * d) / 64.0);
    if (g[4] == 1)
        v >>= 2;
    v = postShift(v, g[3]);
    v += g[0] * 32;
    // Negative inputs darken; they never lift a value above black.
    if (x < 0 && v >= 1)
        return 0;
    return int16_t(v);
}

void VkfPlay_BuildCurveTables(uint16_t* luminance, int16_t* rgb, const int16_t* curveA, const int16_t* curveB,
                              int32_t n, int32_t shift)
{
    for (int32_t x = 0; x < n; ++x)
        luminance[x] = VkfPlay_CurveA(x, curveA);
    for (int32_t e = 0; e < shift + n; ++e)
        rgb[e] = VkfPlay_CurveB(e - shift, curveB);
}

void VkfPlay_BuildChromaLimitTable(int16_t* table, const int16_t* r, uint32_t count)
{
    // The record is scaled to the table's length: count 1024 gives a = 4 and u = 64. Bits 8 to 15
    // of count must not all be 0, since u is a divisor.
    const double a = double((count >> 8) & 255);
    const double u = 16.0 * a;
    const double knee = r[3] * a;
    // Both lines pass through (knee, r[4]). For count 1024, r[0] = 128, r[1] = 32 and r[3] = r[4]
    // = 64, the knee is 256, e is -0.5 and f is 192: entries 0 to 128 hold 1024, and entry 256
    // holds 512.
    const double e = -r[1] / u;
    const double f = r[4] - knee * e;
    const double h = -r[2] / u;
    const double l = r[4] - knee * h;
    // Without a first slope there is no flat part.
    const int64_t flatEnd = r[1] == 0 ? -1 : int64_t((r[0] - f) / e);
    for (uint32_t i = 0; i < count; ++i) {
        if (int64_t(i) <= flatEnd)
            table[i] = int16_t(8 * r[0]);
        else
            table[i] = int16_t(int32_t((i <= knee ? i * e + f : i * h + l) * 8.0));
    }
}

bool VkfPlay_HighlightCodesKnown(const int16_t* r)
{
    // The shoulder switch serves as the test for both r[2] and r[3] because the steep switch knows
    // the same codes; a code added to one must be added to the other.
    const auto segment = [](int16_t code) { return code == 0 || highlightShoulder(code) != 0.0f; };
    return r[1] >= 0 && r[1] <= 3 && segment(r[2]) && segment(r[3]);
}

void VkfPlay_BuildHighlightTable(int16_t* table, const int16_t* r, int32_t count)
{
    Segment low{0.0f, 1024.0f};
    switch (r[1]) {
    case 1: low = {32.0f, 512.0f}; break;
    case 2: low = {32.0f, 0.0f}; break;
    case 3: low = {64.0f, 0.0f}; break;
    default: break;
    }
    const float knee = 16.0f * r[4] + 512.0f;
    const float level = 8.0f * r[5];
    const Segment shoulder = throughKnee(highlightShoulder(r[3]), knee, level);
    const Segment steep = throughKnee(highlightSteep(r[2]), knee, level);
    // x1 and x2 are where the low and shoulder lines meet 1024, x4 where the steep line meets 0.
    // With r[4] = 16, r[5] = 64 and code 4 for both slopes, the knee is 768 at level 512, x2 is
    // 256 and x4 is 896.
    const float x1 = low.slope != 0.0f ? (1024.0f - low.intercept) / low.slope : 0.0f;
    const float x2 = shoulder.slope != 0.0f ? (1024.0f - shoulder.intercept) / shoulder.slope : knee;
    const float x4 = steep.slope != 0.0f ? (0.0f - steep.intercept) / steep.slope : 2048.0f;
    for (int32_t i = 0; i < count; ++i) {
        const float x = float(i);
        float v = 0.0f;
        if (x <= x1)
            v = x * low.slope + low.intercept;
        else if (x <= x2)
            v = 1024.0f;
        else if (x <= knee)
            v = x * shoulder.slope + shoulder.intercept;
        else if (x <= x4)
            v = x * steep.slope + steep.intercept;
        table[i] = int16_t(int32_t(v));
    }
}

void VkfPlay_BuildLevelGainTable(int16_t* table, const int16_t* r, int32_t count)
{
    float rise = 4.0f;
    switch (r[1]) {
    case 0: rise = 0.0f; break;
    case 2: rise = 2.0f; break;
    case 3: rise = 1.0f; break;
    default: break;
    }
    float fall = 0.0f;
    switch (r[2]) {
    case 1: fall = -1.0f; break;
    case 2: fall = -0.5f; break;
    case 3: fall = -0.25f; break;
    default: break;
    }
    const float knee = r[3] >= 1 && r[3] <= 7 ? float(768 + 32 * r[3]) : 1024.0f;
    const int32_t x1 = rise != 0.0f ? int32_t(r[0] / rise) : 0;
    const float o = -(fall * knee);
    // The falling line is 0 at the knee. With r[0] = 64, fall -1 and knee 1024, it leaves the
    // plateau at 960. Without a fall the plateau ends at entry 1022, whatever the knee.
    const int32_t x2 = fall != 0.0f ? int32_t((r[0] - o) / fall) : 1023;
    for (int32_t i = 0; i < count; ++i) {
        double v = 0.0;
        if (i < x1)
            v = double(i * rise) * 16.0;
        else if (i < x2)
            v = double(r[0]) * 16.0;
        else if (float(i) < knee)
            v = double(i * fall + o) * 16.0;
        table[i] = int16_t(int32_t(v));
    }
}

void VkfPlay_BuildCoringTable(int16_t* table, const int16_t* r, int32_t count)
{
    const float s1 = coringSlope(r[2]);
    const float s2 = coringSlope(r[3]);
    const float s3 = coringThirdSlope(r[4]);
    const int32_t b1 = 8 * r[0];
    const int32_t b2 = 8 * r[1];
    float o1 = 4.0f * r[5], o2 = 4.0f * r[6], o3 = 4.0f * r[7];
    int32_t deadEnd = b1;
    // The first line crosses 0 here: slope 0.5 and o1 = -16 core entries up to 32, and entry 40
    // gives 4 if b1 reaches that far. With s1 = 0 the whole first stretch is cored. With no slopes
    // at all the offsets are cleared, or they would fill the later stretches with constants.
    if (s1 != 0.0f)
        deadEnd = int32_t(-o1 / s1);
    else if (s2 == 0.0f && s3 == 0.0f)
        o1 = o2 = o3 = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const float x = float(i);
        int32_t v = 0;
        if (i > deadEnd) {
            if (i <= b1)
                v = int32_t(x * s1 + o1);
            else if (i <= b2)
                v = int32_t(x * s2 + o2);
            else
                v = int32_t(x * s3 + o3);
        }
        table[i] = int16_t(std::max(v, 0));
    }
}

}  // namespace p01
