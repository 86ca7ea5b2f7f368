/*
 * Fills the colour block that the colour stages read. A base matrix comes either from blending
 * tuning rows by temperature and tint or from one fixed record; the light-level offsets are then
 * added on top, so they need those elements filled first. The gain headroom is independent of both
 * and writes its own three elements. Arithmetic on the tuning's words goes through the w32
 * helpers, and a missing tuning block is reported before the output is touched.
 */
#include "qlEC223ColourParams.h"

#include <cstring>

#include "qlEC223Records.h"
#include "qlRawModStatus.h"
#include "qlWrap32.h"

namespace ec223 {

using namespace w32;

namespace {

constexpr uint32_t kKL = 1384, kKH = 1390, kKF = 1395, kKT = 1397, kRB1 = 1399, kRB2 = 1421, kRows = 1443;
constexpr uint32_t kOffsetKeys = 1812, kOffsetRows = 1818;
constexpr uint32_t kFixedMatrix = 5308;

using Row = int32_t[QL_EC223_MATRIX_ROW];

void readRow(const uint8_t* t, uint32_t firstWord, int32_t* row)
{
    for (uint32_t i = 0; i < QL_EC223_MATRIX_ROW; ++i)
        row[i] = qlWordOf(t, firstWord + i);
}

// Gives 0 to 31, larger for smaller gains: 1024 gives 32768 / 1024 - 32 = 0, 800 gives 40 - 32 =
// 8, and 512 would give 32 and is held at 31.
int32_t headroom(int32_t gain)
{
    if (gain > 1024)
        return 0;
    // White balance never gives a gain of 0 or below; such a gain has all the headroom there is.
    if (gain <= 0)
        return 31;
    const int32_t h = 32768 / gain - 32;
    return h > 31 ? 31 : h;
}

}  // namespace

int32_t qlComputeGainHeadroom(const qlWbResult& r, int32_t* p)
{
    if (r.wbDone != 1)
        return QL_RAW_BAD_SETTING;
    p[26] = headroom(r.wbGainR);
    // The greens are added in 64 bits so that two large gains cannot overflow before the halving.
    p[27] = headroom(int32_t((int64_t(r.wbGainG1) + r.wbGainG2) / 2));
    p[28] = headroom(r.wbGainB);
    return 0;
}

void qlBlendRows(const int32_t* a, const int32_t* b, int32_t ka, int32_t kb, int32_t x, int32_t* out)
{
    // w is the share of row a in 1024ths, so x = ka returns row a and x = kb returns row b. With
    // ka 3000, kb 4000 and x 3250, w is 768, and elements 100 and 200 blend to 125. The keys must
    // differ, which the caller checks.
    const int32_t w = div(mul(sub(kb, x), 1024), sub(kb, ka));
    for (int i = 0; i < QL_EC223_MATRIX_ROW; ++i) {
        const int32_t sum = add(mul(w, a[i]), mul(sub(1024, w), b[i]));
        out[i] = div(sum >= 0 ? add(sum, 512) : sub(sum, 512), 1024);
    }
}

int32_t qlInterpolateColourMatrix(const qlEC223UserParams& user, const qlParamSource& source,
                                  const qlVK2developInfo& info, int32_t* p)
{
    const uint8_t* t = source.tuningC;
    if (!t)
        return QL_RAW_MISSING;
    const int32_t temp = user.wbResult.wbTemperature, tint = user.wbResult.wbTint;
    Row r[11], base, tintRow, high, low, m;
    // Rows 0 to 4 serve the low family, 5 and 6 the tint, and 7 to 10 the high family.
    for (uint32_t i = 0; i < 11; ++i)
        readRow(t, kRows + QL_EC223_MATRIX_ROW * i, r[i]);
    readRow(t, info.shotInfo[13] != 0 && info.cameraSettings[28] == 1 ? kRB1 : kRB2, base);
    const auto key = [t](uint32_t at) { return qlWordOf(t, at); };
    const auto blend = [&](const int32_t* a, const int32_t* b, int32_t ka, int32_t kb, int32_t x, int32_t* out) {
        // The tables ascend strictly; a pair of equal keys leaves nothing to blend between.
        if (ka == kb)
            return false;
        qlBlendRows(a, b, ka, kb, x, out);
        return true;
    };

    // The tint row; below the first tint key it also stands for R6 in the high family.
    const int32_t kt0 = key(kKT), kt1 = key(kKT + 1);
    const int32_t* r6 = r[6];
    if (tint < kt0) {
        std::memcpy(tintRow, r[5], sizeof tintRow);
        r6 = r[5];
    } else if (tint > kt1) {
        std::memcpy(tintRow, r[6], sizeof tintRow);
    } else {
        if (kt0 == kt1)
            return QL_RAW_BAD_SETTING;
        for (int i = 0; i < QL_EC223_MATRIX_ROW; ++i)
            tintRow[i] = add(r[5][i], div(mul(sub(r[6][i], r[5][i]), sub(tint, kt0)), sub(kt1, kt0)));
    }

    // Each test is strict, so a temperature equal to a key falls in the segment below it, whose
    // blend ends exactly on that key's row. At kh(0) itself the blend starts from r6; tintRow
    // counts only below that key.
    const auto kh = [&](uint32_t i) { return key(kKH + i); };
    bool ok = true;
    if (temp > kh(4))
        std::memcpy(high, r[10], sizeof high);
    else if (temp < kh(0))
        std::memcpy(high, tintRow, sizeof high);
    else if (temp > kh(3))
        ok = blend(r[9], r[10], kh(3), kh(4), temp, high);
    else if (temp > kh(2))
        ok = blend(r[8], r[9], kh(2), kh(3), temp, high);
    else if (temp > kh(1))
        ok = blend(r[7], r[8], kh(1), kh(2), temp, high);
    else
        ok = blend(r6, r[7], kh(0), kh(1), temp, high);

    const auto kl = [&](uint32_t i) { return key(kKL + i); };
    // After a failed blend the empty branches skip the remaining choices, since high or low would
    // be unset. The status is returned before p is written, so a refusal leaves the block as it
    // was.
    if (!ok) {
    } else if (temp > kl(5))
        std::memcpy(low, r[4], sizeof low);
    else if (temp < kl(0))
        std::memcpy(low, base, sizeof low);
    else if (temp > kl(4))
        ok = blend(r[3], r[4], kl(4), kl(5), temp, low);
    else if (temp > kl(3))
        ok = blend(r[2], r[3], kl(3), kl(4), temp, low);
    else if (temp > kl(2))
        ok = blend(r[1], r[2], kl(2), kl(3), temp, low);
    else if (temp > kl(1))
        ok = blend(r[0], r[1], kl(1), kl(2), temp, low);
    else
        ok = blend(base, r[0], kl(0), kl(1), temp, low);

    const int32_t kf0 = key(kKF), kf1 = key(kKF + 1);
    // The tint now chooses between the two families: low below kf0, high above kf1, and a blend of
    // both from one key to the other.
    if (!ok) {
    } else if (tint < kf0)
        std::memcpy(m, low, sizeof m);
    else if (tint > kf1)
        std::memcpy(m, high, sizeof m);
    else
        ok = blend(low, high, kf0, kf1, tint, m);
    if (!ok)
        return QL_RAW_BAD_SETTING;

    // The matrix stage's coefficients in the order and signs it reads them.
    static constexpr struct {
        int8_t row;
        int8_t sign;
    } kMap[26] = {{0, 1},   {0, -1}, {1, -1}, {1, 1},  {2, 1},  {3, 1},  {4, 1},  {5, 1},  {6, 1},
                  {6, -1},  {7, -1}, {7, 1},  {15, 1}, {16, 1}, {17, 1}, {18, 1}, {10, 1}, {11, 1},
                  {8, 1},   {9, 1},  {12, 1}, {13, 1}, {14, 1}, {19, 1}, {20, 1}, {21, 1}};
    // Some rows serve twice with opposite signs: elements 0 and 1 are m[0] and -m[0]. A product
    // pair thus weighs the difference of two samples.
    for (int e = 0; e < 26; ++e)
        p[e] = kMap[e].sign < 0 ? sub(0, m[kMap[e].row]) : m[kMap[e].row];
    return 0;
}

int32_t qlAddColourOffsets(const uint8_t* wbData, int32_t levelSum, const qlParamSource& source, int32_t* p)
{
    const uint8_t* t = source.tuningC;
    if (!t)
        return QL_RAW_MISSING;
    const auto key = [t](uint32_t j) { return qlWordOf(t, kOffsetKeys + j); };
    const auto cell = [t](uint32_t row, uint32_t i) { return qlWordOf(t, kOffsetRows + 8 * row + i); };
    int32_t e[8];
    const int32_t x = levelSum;
    uint32_t row = 0;
    bool between = false;
    if (x >= key(5)) {
        row = 5;
    } else if (x >= key(0)) {
        // The climb stops at row 4, so row + 1 stays within the six rows. It ends with key(row) <=
        // x < key(row + 1): for keys 100 and 200 and x 150, cells 10 and 30 give 10 + 20 * 50 /
        // 100 = 20.
        while (row < 4 && x >= key(row + 1))
            ++row;
        between = key(row) != key(row + 1);
    }
    for (uint32_t i = 0; i < 8; ++i)
        e[i] = between ? add(cell(row, i), div(mul(sub(cell(row + 1, i), cell(row, i)), sub(x, key(row))),
                                                sub(key(row + 1), key(row))))
                       : cell(row, i);
    static constexpr struct {
        int8_t element;
        uint16_t wbOffset;
    } kOffsets[8] = {{12, 412}, {13, 416}, {14, 420}, {15, 424}, {18, 432}, {19, 428}, {16, 440}, {17, 436}};
    // Adds in place, so a second call would count the offsets twice. The byte offsets do not run
    // in element order, and wbData must hold at least 444 bytes; memcpy avoids any demand on its
    // alignment.
    for (uint32_t i = 0; i < 8; ++i) {
        int32_t w;
        std::memcpy(&w, wbData + kOffsets[i].wbOffset, 4);
        p[kOffsets[i].element] = add(p[kOffsets[i].element], add(w, e[i]));
    }
    return 0;
}

int32_t qlLoadFixedColourMatrix(const qlParamSource& source, int32_t* p)
{
    const uint8_t* t = source.tuningC;
    if (!t)
        return QL_RAW_MISSING;
    // The 23 words lie in sequence from word 1327, with elements 18 and 19 stored ahead of 16 and
    // 17. Elements 20 to 22 are left out and keep what an earlier step put there.
    static constexpr int8_t kElements[23] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 18, 19, 16, 17, 23, 24, 25};
    for (uint32_t i = 0; i < 23; ++i)
        p[kElements[i]] = qlWordOf(t, kFixedMatrix / 4 + i);
    return 0;
}

}  // namespace ec223
