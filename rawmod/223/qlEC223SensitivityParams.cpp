/*
 * Adjusts the develop parameters p to the sensitivity and shot data of one file, by interpolating
 * in the tuning words of tuningA. qlApplySensitivityParams drives the rest: it sets the switches,
 * overwrites the interpolated elements, encodes the channel levels, and last adds the corrections
 * to the gains. The encoding reads elements that the interpolation may just have written, so that
 * order must stay.
 */
#include "qlEC223SensitivityParams.h"

#include <algorithm>
#include <cstring>

#include "qlEC223DevelopParams.h"
#include "qlEC223Records.h"
#include "qlRawModStatus.h"
#include "qlWrap32.h"

namespace ec223 {

using namespace w32;

namespace {

constexpr int32_t kRange[4] = {0, 512, 1024, 2048};
constexpr int32_t kStep[4] = {32, 16, 8, 1};

// The 33 elements the 2585 table sets, in its order.
constexpr int32_t kSensElements[33] = {175, 176, 177, 178, 179, 180, 190, 191, 192, 202, 206,
                                       238, 239, 240, 254, 255, 256, 257, 258, 259, 287, 288,
                                       289, 290, 291, 292, 293, 294, 295, 296, 297, 300, 350};

// n consecutive words of tuningA from index.
struct Words {
    // Room for the longest row, the 19 words of the word21 tables; n must not exceed it, and words
    // from n on stay unset.
    int32_t v[19];
    Words(const uint8_t* t, uint32_t index, int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            v[i] = qlWordOf(t, index + uint32_t(i));
    }
};

int32_t ruleA6(const uint8_t* t, uint32_t keys, uint32_t values, int32_t x)
{
    return qlInterpRuleA(Words(t, keys, 6).v, Words(t, values, 6).v, x);
}

int32_t ruleB(const uint8_t* t, uint32_t keys, uint32_t values, int32_t n, int32_t x)
{
    return qlInterpRuleB(Words(t, keys, n).v, Words(t, values, n).v, n, x);
}

}  // namespace

// Takes six keys and interpolates from the first one on: with keys 0 and 100 and values 10 and 20,
// x = 50 gives 15. Outside the keys the end values hold.
int32_t qlInterpRuleA(const int32_t* k, const int32_t* e, int32_t x)
{
    if (x < k[0])
        return e[0];
    for (int i = 0; i < 5; ++i)
        if (x < k[i + 1])
            return qlLineAt(k[i], k[i + 1], e[i], e[i + 1], x);
    return e[5];
}

// Unlike rule A, the first value holds right up to the second key, then jumps: with keys 0 and 100
// and values 10 and 20, x = 50 gives 10 and x = 100 gives 20. k[0] is not read, and n must be at
// least 2.
int32_t qlInterpRuleB(const int32_t* k, const int32_t* e, int32_t n, int32_t x)
{
    if (x < k[1])
        return e[0];
    for (int i = 1; i < n - 1; ++i)
        if (x < k[i + 1])
            return qlLineAt(k[i], k[i + 1], e[i], e[i + 1], x);
    return e[n - 1];
}

// Half the divisor is added to round. For u = 1, a = 2, m = 10 this is 512 + (4 + 2560) / 8 = 832.
// Both u and a must be 0 to 3, which the caller checks.
int32_t qlDecodeLevel(int32_t u, int32_t a, int32_t m)
{
    return add(kRange[u], div(add(kStep[a] / 2, mul(m, 256)), kStep[a]));
}

int32_t qlTestLevelThreshold(int16_t isoCode, int32_t levelSum, int32_t kind, int32_t* on)
{
    if (kind < 0 || kind > 2)
        return QL_RAW_BAD_SETTING;
    int32_t threshold;
    switch (isoCode) {
    case 14: threshold = kind == 0 ? 651 : 603; break;
    case 15: case 16464: case 16484: case 16584: case 16784: case 17184: case 17984:
        threshold = kind == 0 ? 603 : 555;
        break;
    default:
        return QL_RAW_BAD_SETTING;
    }
    *on = levelSum >= threshold ? 1 : 0;
    return 0;
}

// Reads the common level from p[238] to p[240], then overwrites those same elements with the green
// channel's code. The level is therefore decoded before the loop, and a second call would start
// from green's level instead.
int32_t qlEncodeChannelLevels(const qlWbResult& result, int32_t* p)
{
    const int32_t u = p[238], a = p[239], m = p[240];
    if (result.wbDone == 0 || u < 0 || u > 3 || a < 0 || a > 3)
        return QL_RAW_BAD_SETTING;
    const int32_t level = qlDecodeLevel(u, a, m);
    const int32_t gains[3] = {result.wbGainR, result.wbGainG1, result.wbGainB};
    for (int c = 0; c < 3; ++c) {
        const int32_t g = gains[c];
        const int32_t r = div(mul(level, g), 1024);
        const int32_t q = r / 256;
        const int32_t range = q <= 1 ? 0 : q <= 3 ? 1 : q <= 7 ? 2 : 3;
        const int32_t d = sub(r, kRange[range]);
        // Takes the finest step whose count stays within 62. Level 832 at gain 2048 gives r =
        // 1664, range 2 and d = 640: step 0 would need 80, so step 1 with 40 is used, which
        // qlDecodeLevel turns back into 1664.
        int32_t step = 0, w = div(mul(d, 32), 256);
        if (w > 62) {
            step = 1;
            w = div(mul(d, 16), 256);
            if (w > 62) {
                step = 2;
                w = div(mul(d, 8), 256);
            }
        }
        p[235 + 3 * c] = range;
        p[236 + 3 * c] = step;
        p[237 + 3 * c] = w >= 64 ? 63 : w;
        // White balance never gives a gain of 0; such a channel gets no reciprocal.
        p[222 + c] = g != 0 ? div(131072, g) : 0;
    }
    return 0;
}

int32_t qlApplySensitivityParams(const uint8_t* wbData, const qlEC223UserParams& user, const qlVK2developInfo& info,
                                 int32_t levelSum, int32_t* p)
{
    const uint8_t* t = info.tuningA;
    int32_t s, kind;
    std::memcpy(&s, wbData + 656, 4);
    std::memcpy(&kind, wbData + 680, 4);
    const int16_t isoCode = int16_t(info.cameraSettings[16]);

    int32_t on = 0;
    // For an ISO code or kind without a threshold, p[kPonyOn] keeps its earlier value, and that
    // value makes the selection below.
    if (qlTestLevelThreshold(isoCode, levelSum, kind, &on) == 0)
        p[kPonyOn] = on;
    if (p[kPonyOn] == qlWordOf(t, 2581))
        p[kColorSmoothSelect] = qlWordOf(t, 2583);
    else if (p[kPonyOn] == qlWordOf(t, 2582))
        p[kColorSmoothSelect] = qlWordOf(t, 2584);

    // The corrections stay 0 when the tables below are not used, so the sums at the end still
    // hold.
    int32_t o[7] = {};
    if (isoCode == 14 || isoCode == 15 || info.block27[2] == 1) {
        for (uint32_t i = 0; i < 7; ++i)
            o[i] = ruleA6(t, 2390, 2396 + 6 * i, s);
        for (uint32_t k = 0; k < 33; ++k)
            p[kSensElements[k]] = ruleB(t, 2585, 2591 + 6 * k, 6, s);
        int32_t j = 0;
        // Counts the keys not above s, 0 to 5, to pick one of six words: three such keys select
        // words 2798, 2804 and 2810.
        for (uint32_t k = 2789; k <= 2793; ++k)
            j += qlWordOf(t, k) <= s;
        p[kCnrOn] = qlWordOf(t, 2795 + uint32_t(j));
        p[kYnrOn] = qlWordOf(t, 2801 + uint32_t(j));
        p[kJaggyOn] = qlWordOf(t, 2807 + uint32_t(j));
        p[kPonyLevel] = ruleB(t, 2813, 2819, 6, s);
        p[361] = ruleB(t, 2813, 2825, 6, s);
        p[362] = ruleB(t, 2813, 2831, 6, s);
    }

    const int32_t word10 = info.shotInfo[10];
    const int32_t word21 = int16_t(info.shotInfo[21]);
    if (word21 < 0)
        return QL_RAW_BAD_SETTING;
    const int32_t p1 = ruleB(t, 2294, 2307, 13, word10), p2 = ruleB(t, 2294, 2320, 13, word10);
    const int32_t q1 = ruleB(t, 2333, 2352, 19, word21), q2 = ruleB(t, 2333, 2371, 19, word21);
    // The two level tables have eleven entries; the settings keep the level inside them.
    const uint32_t level = uint32_t(std::clamp(int32_t(user.levelC), 0, 10));
    const int32_t l1 = qlWordOf(t, 2449 + level), l2 = qlWordOf(t, 2460 + level);

    if (const int32_t st = qlEncodeChannelLevels(user.wbResult, p))
        return st;
    // The corrections are added to what p already holds, so p must arrive with its base values;
    // running this twice would add them twice.
    p[kApcGainScale] = std::clamp(add(add(add(p[kApcGainScale], p1), add(q1, o[0])), l1), 0, 255);
    p[kLgGainLevel] = std::max(add(add(add(p[kLgGainLevel], p2), add(q2, o[1])), l2), 0);
    const int32_t curves[5] = {47, 58, 69, 80, 91};
    for (int i = 0; i < 5; ++i)
        p[curves[i]] = std::max(add(p[curves[i]], o[2 + i]), 0);
    return 0;
}

}  // namespace ec223
