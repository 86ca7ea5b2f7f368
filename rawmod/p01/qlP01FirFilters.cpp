/*
 * Multiplies neighbouring samples, along one line or down a window of lines, by signed taps and
 * scales each 32-bit sum to a 16-bit sample. Every public filter only chooses the tap count, the
 * scale and what the line ends receive; three shared loops do the work. Where the scale has a
 * vector form and wide lines are enabled, the vector code goes first and returns the index from
 * which the plain loop finishes. The queue forms fetch the window's line pointers, then call the
 * matching window filter.
 */
#include "qlP01FirFilters.h"

#include <algorithm>
#include <type_traits>

#include "qlP01FirScales.h"
#include "qlP01FirWide.h"
#include "qlP01FixedPoint.h"
#include "qlP01WideLines.h"

namespace p01 {

namespace {

// Whether a scale has the form for eight sums at a time (a division by any divisor has not).
template <class Scale>
constexpr bool kWideScale = std::is_invocable_r_v<__m256i, const Scale&, __m256i>;

// The shift of a divisor of set B, every one of which is a power of two.
int shiftB(int32_t code)
{
    // Agrees with VkfPlay_DivisorB: code 3 shifts by 3 where that divides by 8, and code 0 or 6
    // shifts by 0 where that divides by 1.
    return code >= 1 && code <= 5 ? code : 0;
}

// S(i) = sum of c[k] x src[i - h + k] at every centre h ... n - h - 1, scaled.
template <int Taps, class In, class Scale>
void horizontal(const In* src, int16_t* dst, uint16_t n, const int32_t* c, Scale scale)
{
    constexpr int h = Taps / 2;
    // Nine taps on a line of 10 compute centres 4 and 5 only. A line shorter than the tap count
    // has no centre, so nothing is written here.
    int32_t i = h;
    // A line filtered in place reads the centres it has written, which the plain loop alone does.
    if constexpr (kWideScale<Scale>)
        if (static_cast<const void*>(src) != dst && VkfPlay_WideLines())
            i = VkfPlay_HorizontalWide<Taps>(src, dst, i, n, c, scale);
    for (; i + h < n; ++i) {
        int32_t s = 0;
        for (int k = 0; k < Taps; ++k)
            s += c[k] * int32_t(src[i - h + k]);
        // The cast does not saturate, so a scale that can leave the 16-bit range has to clamp by
        // itself.
        dst[i] = int16_t(scale(s));
    }
}

// The h samples at each end of the line.
template <class Fill>
void ends(int16_t* dst, uint16_t n, int h, Fill fill)
{
    for (int32_t i = 0; i < h && i < n; ++i) {
        dst[i] = fill(i);
        // Stops a short line from being filled twice: with n = 5 and h = 4 the left side covers 0
        // to 3 and the right side adds only 4.
        if (n - 1 - i >= h)
            dst[n - 1 - i] = fill(n - 1 - i);
    }
}

// S(x) = sum of c[k] x window[first + k][x] at every column, scaled.
template <int Taps, class In, class Scale>
void vertical(const In* const* window, int first, int16_t* dst, uint16_t n, const int32_t* c, Scale scale)
{
    // Each column uses samples of its own column only, so there are no line ends to fill.
    int32_t x = 0;
    if constexpr (kWideScale<Scale>)
        if (VkfPlay_WideLines())
            x = VkfPlay_VerticalWide<Taps>(window, first, dst, x, n, c, scale);
    for (; x < n; ++x) {
        int32_t s = 0;
        for (int k = 0; k < Taps; ++k)
            s += c[k] * int32_t(window[first + k][x]);
        dst[x] = int16_t(scale(s));
    }
}

}  // namespace

int32_t VkfPlay_DivisorA(int32_t code)
{
    // Code 3 gives 8 and code 7 gives 7. Zero is never returned, because code 0 gives 1, so
    // callers can divide by the result.
    return code >= 0 && code <= 4 ? 1 << code : code;
}

int32_t VkfPlay_DivisorB(int32_t code)
{
    return code >= 1 && code <= 5 ? 1 << code : 1;
}

void VkfPlay_HFilter9(const int16_t* src, int16_t* dst, uint16_t n, const int32_t* c)
{
    horizontal<9>(src, dst, n, c, VkfPlay_TowardZeroScale{7});
    ends(dst, n, 4, [src](int32_t i) { return src[i]; });
}

void VkfPlay_HFilter5Level(const uint16_t* src, int16_t* dst, uint16_t n, const int32_t* c)
{
    horizontal<5>(src, dst, n, c, VkfPlay_LevelScale{});
    // Even 65535 becomes 8191 here, so the unsigned ends fit the signed output.
    ends(dst, n, 2, [src](int32_t i) { return int16_t(src[i] >> 3); });
}

void VkfPlay_HFilter5(const int16_t* src, int16_t* dst, uint16_t n, const int32_t* c)
{
    horizontal<5>(src, dst, n, c, VkfPlay_TowardZeroScale{5});
    ends(dst, n, 2, [src](int32_t i) { return src[i]; });
}

// Leaves the three samples at each end of dst as they were, as does VkfPlay_HFilter7Div.
void VkfPlay_HFilter7(const uint16_t* src, int16_t* dst, uint16_t n, const int32_t* c)
{
    horizontal<7>(src, dst, n, c, VkfPlay_TowardZeroScale{5});
}

void VkfPlay_HFilter7Div(const int16_t* src, int16_t* dst, uint16_t n, const int32_t* c, int32_t code)
{
    horizontal<7>(src, dst, n, c, VkfPlay_TowardZeroScale{shiftB(code)});
}

void VkfPlay_HFilter9Div(const int16_t* src, int16_t* dst, uint16_t n, const int32_t* c, int32_t code)
{
    if (code >= 0 && code <= 4) {
        horizontal<9>(src, dst, n, c, VkfPlay_TowardZeroClampScale{code, -32767, 32767});
    } else {
        // This lambda takes plain integers only, so these codes run entirely in the plain loop.
        // With code 6 a sum of 300000 becomes 50000 and is clamped to 32767.
        const int32_t d = VkfPlay_DivisorA(code);
        horizontal<9>(src, dst, n, c, [d](int32_t s) { return std::clamp<int32_t>(s / d, -32767, 32767); });
    }
    // Has to follow the filtering: on a line filtered in place, zeros written earlier would enter
    // the sums of the nearby centres.
    ends(dst, n, 4, [](int32_t) { return int16_t(0); });
}

void VkfPlay_HFilter11Shift(const int16_t* src, int16_t* dst, uint16_t n, const int32_t* c, int32_t shift)
{
    // The shift comes from the file's parameters: one outside 0 ... 31 would be no shift at all.
    const int32_t s0 = std::clamp<int32_t>(shift, 0, 31);
    // Five samples at each end of dst stay unwritten.
    horizontal<11>(src, dst, n, c, VkfPlay_ShiftScale{s0});
}

void VkfPlay_HSmooth121(const uint16_t* src, int16_t* dst, uint16_t n)
{
    // The taps add up to 4, which the shift by 2 takes out again: 10, 20, 40 sum to 90 and give
    // 22.
    static constexpr int32_t kTaps[3] = {1, 2, 1};
    horizontal<3>(src, dst, n, kTaps, VkfPlay_ShiftScale{2});
    ends(dst, n, 1, [src](int32_t i) { return int16_t(src[i]); });
}

void VkfPlay_VFilter7(const uint16_t* const* w, int16_t* dst, uint16_t n, const int32_t* c)
{
    vertical<7>(w, 0, dst, n, c, VkfPlay_TowardZeroScale{5});
}

void VkfPlay_VFilter9(const int16_t* const* w, int16_t* dst, uint16_t n, const int32_t* c)
{
    vertical<9>(w, 0, dst, n, c, VkfPlay_TowardZeroScale{8});
}

void VkfPlay_VFilter7Mid(const uint16_t* const* w, int16_t* dst, uint16_t n, const int32_t* c)
{
    // Starting at entry 1 uses entries 1 to 7, centred on entry 4, the middle of a nine-line
    // window. The result therefore lines up with that of VkfPlay_VFilter9 over the same window.
    vertical<7>(w, 1, dst, n, c, VkfPlay_TowardZeroScale{8});
}

void VkfPlay_VFilter7MidDiv(const uint16_t* const* w, int16_t* dst, uint16_t n, const int32_t* c, int32_t code)
{
    // Small codes divide by little or nothing, hence the clamp: at code 0 a sum of 40000 gives
    // 32767, where the cast alone would wrap to -25536.
    vertical<7>(w, 1, dst, n, c, VkfPlay_TowardZeroClampScale{shiftB(code), -32768, 32767});
}

void VkfPlay_VFilter7Div(const uint16_t* const* w, int16_t* dst, uint16_t n, const int32_t* c, int32_t code)
{
    vertical<7>(w, 0, dst, n, c, VkfPlay_TowardZeroClampScale{shiftB(code), -32768, 32767});
}

void VkfPlay_QueueVFilter7(const VkfPlay_LineQueue* q, int16_t* dst, uint16_t n, const int32_t* c)
{
    // Sized for the longest queue and cleared first. The filter reads its seven entries without a
    // null check, so the queue must already hold that many lines.
    const uint16_t* w[kMostQueueLines] = {};
    VkfPlay_GetWindowAs(q, w);
    VkfPlay_VFilter7(w, dst, n, c);
}

void VkfPlay_QueueVFilter9(const VkfPlay_LineQueue* q, int16_t* dst, uint16_t n, const int32_t* c)
{
    const int16_t* w[kMostQueueLines] = {};
    VkfPlay_GetWindowAs(q, w);
    VkfPlay_VFilter9(w, dst, n, c);
}

void VkfPlay_QueueVFilter7Mid(const VkfPlay_LineQueue* q, int16_t* dst, uint16_t n, const int32_t* c)
{
    // The filter reads up to entry 7, so a seven-line window is too short here.
    const uint16_t* w[kMostQueueLines] = {};
    VkfPlay_GetWindowAs(q, w);
    VkfPlay_VFilter7Mid(w, dst, n, c);
}

void VkfPlay_QueueVFilter7MidDiv(const VkfPlay_LineQueue* q, int16_t* dst, uint16_t n, const int32_t* c,
                                 int32_t code)
{
    const uint16_t* w[kMostQueueLines] = {};
    VkfPlay_GetWindowAs(q, w);
    VkfPlay_VFilter7MidDiv(w, dst, n, c, code);
}

void VkfPlay_QueueVFilter7Div(const VkfPlay_LineQueue* q, int16_t* dst, uint16_t n, const int32_t* c, int32_t code)
{
    const uint16_t* w[kMostQueueLines] = {};
    VkfPlay_GetWindowAs(q, w);
    VkfPlay_VFilter7Div(w, dst, n, c, code);
}

}  // namespace p01
