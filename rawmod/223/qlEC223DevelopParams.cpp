/*
 * Turns the file's tuning blocks, its camera settings and the user's choices into the integer
 * array of develop parameters. qlBuildBaseDevelopParams clears and fills the array, so the
 * functions that refine elements of it have to come after. The colour effect and the sensitivity
 * code choose which tuning record or column is taken. In the base build an unknown setting or an
 * absent tuning block gives a nonzero status, by which time the array has already been cleared and
 * may be partly filled.
 */
#include "qlEC223DevelopParams.h"

#include <algorithm>
#include <cstring>

#include "qlEC223Records.h"
#include "qlRawModStatus.h"
#include "qlWrap32.h"

namespace ec223 {

using namespace w32;

namespace {

constexpr int32_t kIsoRows = 383;
constexpr int32_t kConstTable[13] = {88, 64, 88, 52, 68, 72, 64, 176, 304, 480, 688, 824, 896};

// tuningC record addresses.
constexpr uint32_t kRecords32 = 8, kRecords188 = 488, kRecords48 = 4060, kRecords240 = 4780, kRecords24 = 5260;
constexpr uint32_t kFixedE = 5400, kLumaTable = 6740, kLumaRows = 13, kLumaBase = 1763;
constexpr uint32_t kLevelK = 7148, kLevelA = 7180, kLevelB = 7212;

// A null block is passed on as null rather than as null plus an offset, so that qlCopyChecked can
// refuse it. Both sizes given are equal, which leaves the room at the destination to the caller.
int32_t copyRecord(int32_t* to, const uint8_t* tuning, uint32_t byteOffset, uint32_t bytes)
{
    return qlCopyChecked(to, bytes, tuning ? tuning + byteOffset : nullptr, bytes);
}


}  // namespace

qlParamSource qlParamSourceOf(const qlVK2developInfo& info)
{
    qlParamSource s;
    s.tuningA = info.tuningA;
    s.tuningB = info.tuningB;
    s.tuningC = info.tuningC;
    return s;
}

int32_t qlCopyChecked(void* destination, uint32_t capacity, const void* source, uint32_t length)
{
    if (!destination || !source)
        return QL_RAW_MISSING;
    if (capacity < length)
        return 100;
    std::memcpy(destination, source, length);
    return 0;
}

// The six columns match the six-word rows of the tuning tables. An unknown code gives -1, which
// the callers answer with QL_RAW_BAD_SETTING instead of indexing with it.
int32_t qlSensitivityColumn(int16_t isoCode)
{
    switch (isoCode) {
    case 0: case 14: case 15: case 16464: return 0;
    case 16484: return 1;
    case 16584: return 2;
    case 16784: return 3;
    case 17184: return 4;
    case 17984: return 5;
    default: return -1;
    }
}

// Step 0 takes record 0, steps 5 down to 1 take records 1 to 5, and steps -1 down to -5 take 6 to
// 10. Records 11 to 14 belong to the fixed effects.
int32_t qlStepRecord(int32_t step)
{
    if (step < -5 || step > 5)
        return -1;
    if (step == 0)
        return 0;
    return step > 0 ? 6 - step : 5 - step;
}

// stepB picks c and stepA picks b. After a false return c and b may be -1 or not written at all,
// so they must not be used as record numbers.
bool qlEffectRecords(const qlEC223UserParams& user, int32_t* c, int32_t* b, int32_t* s)
{
    *s = 0;
    switch (user.colourEffect) {
    case 0: case 7: case 8: case 9: case 10: case 11: case 12:
        *c = *b = 0;
        return true;
    case 1: *c = *b = 11; return true;
    case 2: *c = *b = 12; return true;
    case 4: *c = *b = 13; *s = 1; return true;
    case 5: *c = *b = 14; return true;
    case 15: case 100:
        *c = qlStepRecord(user.stepB);
        *b = qlStepRecord(user.stepA);
        return *c >= 0 && *b >= 0;
    default:
        return false;
    }
}

int32_t qlLevelSum(const uint8_t* w)
{
    int32_t sum = 0;
    for (uint32_t offset : {636u, 640u, 644u, 648u, 656u, 668u})
        sum = add(sum, qlInt32At(w, offset));
    return sum;
}

int32_t qlBuildBaseDevelopParams(const qlEC223UserParams& user, const qlParamSource& src, qlVK2developInfo& info,
                                 int32_t* p)
{
    std::fill(p, p + QL_EC223_DEVELOP_PARAMS, 0);
    const int32_t column =
        info.block27[2] == 1 ? 0 : qlSensitivityColumn(int16_t(info.cameraSettings[16]));
    if (column < 0)
        return QL_RAW_BAD_SETTING;
    if (!src.tuningA || !src.tuningB || !src.tuningC)
        return QL_RAW_MISSING;
    // Each row holds six words, one per sensitivity column, behind two leading words: row 2 at
    // column 3 is word 2 + 12 + 3 = 17. The rows fill elements 0 to 382.
    for (int32_t r = 0; r < kIsoRows; ++r)
        p[r] = qlWordOf(src.tuningA, uint32_t(2 + 6 * r + column));
    std::copy(std::begin(kConstTable), std::end(kConstTable), p + kConstTableA);
    std::copy(std::begin(kConstTable), std::end(kConstTable), p + kConstTableB);
    // These elements, and those set below up to 314, lie among the 383 just read from tuningA, so
    // the assignments must stay after that loop to take effect.
    for (int32_t e : {261, 262, 263, 264, 265, 266, 267, 272})
        p[e] = 0;
    for (int32_t e : {281, 282, 284, 285, 286})
        p[e] = 2048;
    p[314] = 2;
    // The last breakpoint of the sensitivity tuning's 19-point table.
    const int32_t lastBreakpoint = 768;
    // Changes the caller's info, not p. Word 2351 lies beyond word 2299, the last that the row
    // loop can read, so the rows are unaffected. memcpy is used because tuningA is not aligned for
    // int32.
    std::memcpy(info.tuningA + 4 * 2351, &lastBreakpoint, 4);
    p[632] = 3;
    p[633] = 1;
    p[634] = 0;
    int32_t c = 0, b = 0, s = 0;
    if (!qlEffectRecords(user, &c, &b, &s))
        return QL_RAW_BAD_SETTING;
    const uint8_t* t = src.tuningC;
    // Effect 4, for example, has c = b = 13 and s = 1: its levels come from byte 8 + 32 * 13 = 424
    // and its luma mix from 488 + 188 * 13 = 2932. Being 13, b also leaves kEffectParamsB
    // uncopied.
    const struct {
        int32_t element;
        uint32_t offset, bytes;
        bool wanted;
    } copies[] = {
        {kEffectLevels, kRecords32 + 32 * uint32_t(c), 32, true},
        {kLumaMixParams, kRecords188 + 188 * uint32_t(b), 188, true},
        {kEffectParamsB, kRecords48 + 48 * uint32_t(b), 48, b != 13 && b != 14},
        {kEffectParamsC, kRecords240 + 240 * uint32_t(s), 240, true},
        {kEffectParamsD, kRecords24 + 24 * uint32_t(s), 24, true},
        {kFixedParamsE, kFixedE, 34 * 4, true},
    };
    for (const auto& k : copies)
        if (k.wanted)
            if (const int32_t st = copyRecord(p + k.element, t, k.offset, k.bytes))
                return st;
    p[635] = 0;
    for (uint32_t i = 0; i < 8; ++i)
        p[kTuningBHead + int32_t(i)] = qlWordOf(src.tuningB, 2 + i);
    p[558] = p[559] = p[560] = 0;
    int32_t n = kTuningBPicks;
    // Targets run on without gaps while source words are skipped. Picks 18, 24, 30, 36, 60, 66, 72
    // and 78 are column 0 of the eight tables qlSetBrightnessParams reads, the first being word 75
    // + 18 = 93.
    const auto pick = [&](uint32_t i) { p[n++] = qlWordOf(src.tuningB, 75 + i); };
    for (uint32_t i = 0; i <= 18; ++i)
        pick(i);
    for (uint32_t i : {24u, 30u, 36u})
        pick(i);
    for (uint32_t i = 42; i <= 60; ++i)
        pick(i);
    for (uint32_t i : {66u, 72u, 78u, 84u})
        pick(i);
    return 0;
}

int32_t qlSelectLumaMixRecord(const uint8_t* w, int32_t levelSum, const qlEC223UserParams& user,
                              const qlVK2developInfo& info, int32_t* p)
{
    const int32_t divisor = qlInt32At(w, 688) / 1024;
    switch (user.colourEffect) {
    case 1: case 2: case 3: case 4: case 5: case 15:
        return 0;
    case 0: case 7: case 8: case 9: case 10: case 11: case 12: case 100:
        break;
    default:
        return QL_RAW_BAD_SETTING;
    }
    // A record without the ratio's divisor gives no ratio.
    if (divisor == 0)
        return QL_RAW_BAD_SETTING;
    const int32_t q = int32_t(uint32_t(qlInt32At(w, 676)) / uint32_t(divisor));
    const uint8_t* t = info.tuningC;
    const auto cell = [t](uint32_t row, uint32_t col) { return qlInt32At(t, kLumaTable + 24 * row + 4 * col); };
    const int32_t v = info.shotInfo[10];
    if (v < cell(0, 0) || v > cell(kLumaRows - 1, 0))
        return QL_RAW_BAD_SETTING;
    uint32_t hi = 0;
    while (hi < kLumaRows - 1 && cell(hi, 0) < v)
        ++hi;
    // An exact key uses one row for both ends; otherwise lo and hi enclose v. The search needs the
    // first column to ascend.
    const uint32_t lo = cell(hi, 0) == v || hi == 0 ? hi : hi - 1;
    const auto value = [&](uint32_t col) { return qlLineAt(cell(lo, 0), cell(hi, 0), cell(lo, col), cell(hi, col), v); };
    int32_t tIndex;
    if (q > value(3))
        tIndex = 0;
    else if (q > value(4))
        tIndex = 1;
    else if (q > value(5))
        tIndex = 2;
    else if (q >= 0)
        tIndex = 3;
    else
        return QL_RAW_BAD_SETTING;
    static constexpr int32_t kSumBounds[5] = {363, 459, 555, 652, 746};
    // Counts the bounds exceeded, a sum equal to a bound staying in the lower class: 459 gives 1,
    // 460 gives 2 and 747 gives 5.
    int32_t u = 0;
    while (u < 5 && levelSum > kSumBounds[u])
        ++u;
    const int32_t i = add(add(qlWordOf(t, kLumaBase), 4 * u + tIndex), 15);
    if (i < 0 || i > 18)
        return QL_RAW_BAD_SETTING;
    return copyRecord(p + kLumaMixParams, t, kRecords188 + 188 * uint32_t(i), 188);
}

int32_t qlAdjustEffectLevels(const uint8_t* tuningC, int32_t levelSum, int32_t* levels)
{
    const auto k = [tuningC](uint32_t j) { return qlInt32At(tuningC, kLevelK + 4 * j); };
    const auto a = [tuningC](uint32_t j) { return qlInt32At(tuningC, kLevelA + 4 * j); };
    const auto b = [tuningC](uint32_t j) { return qlInt32At(tuningC, kLevelB + 4 * j); };
    const int32_t x = std::min(std::max(levelSum, k(0)), k(5));
    if (x < k(0))
        return QL_RAW_BAD_SETTING;
    // Searches from the top down through the five segments between six keys. A level equal to an
    // inner key falls in the segment below it, and j = 0 takes what remains.
    uint32_t j = 4;
    while (j > 0 && !(x > k(j)))
        --j;
    levels[4] = add(levels[4], qlLineAt(k(j), k(j + 1), a(j), a(j + 1), x));
    levels[0] = add(levels[0], qlLineAt(k(j), k(j + 1), b(j), b(j + 1), x));
    return 0;
}

int32_t qlClampEffectLevels(const qlEC223UserParams& user, int32_t* levels)
{
    static constexpr int32_t kLA[15] = {230, 210, 190, 170, 150, 130, 120, 110, 100, 90, 70, 170, 110, 130, 0};
    static constexpr int32_t kLB[15] = {235, 215, 190, 170, 150, 130, 120, 110, 100, 90, 80, 170, 110, 130, 0};
    int32_t e;
    switch (user.colourEffect) {
    case 1: e = 11; break;
    case 2: e = 12; break;
    case 4: e = 13; break;
    case 5: e = 14; break;
    case 0: case 3: case 7: case 8: case 9: case 10: case 11: case 12: e = 5; break;
    case 15: case 100:
        if (user.stepB < -5 || user.stepB > 5)
            return QL_RAW_BAD_SETTING;
        e = 5 - user.stepB;
        break;
    default:
        return QL_RAW_BAD_SETTING;
    }
    // These are floors only; nothing is capped. levels[4] is settled first because levels[0] may
    // not end below it: with effect 0, whose floors are both 130, levels[4] = 150 and levels[0] =
    // 100 both end as 150.
    const int32_t m = std::max({levels[4], kLA[e], 0});
    levels[0] = std::max({levels[0], kLB[e], 0, m});
    levels[4] = m;
    return 0;
}

int32_t qlSetBrightnessParams(const uint8_t* tuningB, const qlVK2developInfo& info, int32_t* p)
{
    const int16_t code = int16_t(info.cameraSettings[16]);
    const int32_t column = qlSensitivityColumn(code);
    if (column < 0)
        return QL_RAW_BAD_SETTING;
    const bool automatic = code == 0 || code == 14 || code == 15;
    const int32_t g = int32_t(int16_t(info.shotInfo[2])) + int16_t(info.shotInfo[1]);
    static constexpr uint32_t kTables[8] = {93, 99, 105, 111, 135, 141, 147, 153};
    static constexpr int32_t kElements[8] = {579, 580, 581, 582, 601, 602, 603, 604};
    // The brightness's breakpoints between the columns: 149, 160, 192, 224, 256.
    static constexpr int32_t kBright[5] = {149, 160, 192, 224, 256};
    for (int i = 0; i < 8; ++i) {
        const auto v = [&](int32_t col) { return qlWordOf(tuningB, kTables[i] + uint32_t(col)); };
        int32_t value = v(column);
        // For codes 0, 14 and 15 the sum g replaces the column: 200 passes 160 and 192, so lo is 2
        // and the value is taken between columns 2 and 3. The search sees no g above 256, which
        // keeps lo + 1 within the table.
        if (automatic) {
            if (g <= kBright[0]) {
                value = v(0);
            } else if (g > kBright[4]) {
                value = v(4);
            } else {
                int32_t lo = 0;
                while (g > kBright[lo + 1])
                    ++lo;
                value = qlLineAt(kBright[lo], kBright[lo + 1], v(lo), v(lo + 1), g);
            }
        }
        p[kElements[i]] = value;
    }
    return 0;
}

void qlScaleApcLevels(const uint8_t* tuningB, int32_t scale, int32_t apcGainScale, int32_t lgGainLevel,
                      int32_t* apcOut, int32_t* lgOut)
{
    const int32_t f1 = qlWordOf(tuningB, 23), f2 = qlWordOf(tuningB, 24), f3 = qlWordOf(tuningB, 25), f4 = qlWordOf(tuningB, 26);
    int32_t start, end, e, d, lg;
    if (scale >= 2048) {
        start = f1, end = 128, e = 2048, d = 2048, lg = lgGainLevel;
    } else if (scale >= 1024) {
        start = f2, end = f1, e = 1024, d = 1024;
        lg = add(f4, div(mul(sub(scale, 1024), sub(lgGainLevel, f4)), 1024));
    } else if (scale >= 512) {
        start = f3, end = f2, e = 512, d = 512, lg = f4;
    } else {
        start = 0, end = f3, e = 0, d = 512, lg = f4;
    }
    // The ranges join up: each start is the end of the range below, and scale 4096 reaches factor
    // 128, which leaves the gain unchanged. With f1 = 96, scale 3072 gives 96 + 1024 * 32 / 2048 =
    // 112, and a gain of 200 becomes 175.
    const int32_t factor = add(start, div(mul(sub(scale, e), sub(end, start)), d));
    *apcOut = div(mul(apcGainScale, factor), 128);
    *lgOut = lg;
}

}  // namespace ec223
