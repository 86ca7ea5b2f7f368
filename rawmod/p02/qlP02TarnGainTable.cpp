/*
 * Builds lookup tables from three-segment tuning curves and replaces detail samples by table
 * values that keep the sign of the divided sample. A stage first obtains its table, which is built
 * once and then kept, and afterwards applies it to a block of lines in place. The application uses
 * AVX2 for power-of-two divisors and a plain loop for other divisors and for the columns left
 * over. Two further functions pick a sharpening set and an amount from the develop table by the
 * sharpness setting.
 */
#include "qlP02TarnGainTable.h"

#include <algorithm>
#include <cstring>

#include "colour/qlWideArithmetic.h"
#include "cpu/ProcessorFeatures.h"
#include "qlP02TarnAccess.h"
#include "qlRawModStatus.h"

namespace p02 {

namespace {

// Slope codes 0 ... 11; code 3 is flat.
constexpr double kSlopes[12] = {0.09375, 0.125, 0.15625, 0, 0.1875, 0.25, 0.3125, 0.375, 0.4375, 0.5, 0.625, 0.75};

// A code outside the table counts as flat, so its segment holds the intercept alone.
double slopeOf(int16_t code)
{
    return code >= 0 && code < 12 ? kSlopes[code] : 0.0;
}

}  // namespace

int32_t qlMakeTarnGainTable(const qlTarnGainCurve* curve, int16_t* table, int32_t count)
{
    // The breaks are checked before the first write, so a refused curve leaves the table
    // untouched. For 8192 entries a break may be at most 2048.
    const int32_t b1 = 4 * curve->break1, b2 = 4 * curve->break2;
    if (b1 < 0 || b2 < 0 || b1 > count || b2 > count)
        return QL_RAW_BAD_SETTING;
    // The third slope is 512 times finer than the other two: code 11 gives 0.75 / 512 per entry.
    const double slope[3] = {slopeOf(curve->slopeCode[0]), slopeOf(curve->slopeCode[1]),
                             slopeOf(curve->slopeCode[2]) / 512.0};
    for (int32_t i = 0; i < count; ++i) {
        // From b2 on the third segment holds, also below b1.
        const int k = i >= b2 ? 2 : i < b1 ? 0 : 1;
        // Entries carry the curve times 8, truncated. With slope 0.25 and intercept 10, entry 100
        // is (25 + 10) * 8 = 280. Negative results become 0, since the sign comes from the detail
        // later.
        const int16_t v = int16_t(int32_t((i * slope[k] + curve->intercept[k]) * 8.0));
        table[i] = v < 0 ? 0 : v;
    }
    return 0;
}

namespace {

void gainOnes(int32_t* p, int32_t x, int32_t last, const int16_t* table, int32_t divisor)
{
    for (; x <= last; ++x) {
        // The sign is taken from the quotient, not the sample: with divisor 8, -100 gives
        // -table[12], while -5 has quotient 0 and gives +table[0].
        const int32_t q = p[x] / divisor;
        const int32_t magnitude = table[std::min(q < 0 ? -q : q, kTarnGainEntries - 1)];
        p[x] = q < 0 ? -magnitude : magnitude;
    }
}

// Eight columns at a time for a divisor 2^shift. Each entry is read as the upper half of the
// pair that ends with it, so that no read passes the table's end; entry 0 has no pair before it
// and is put in apart. Returns the first column it left.
QL_AVX2 int32_t gainEights(int32_t* p, int32_t x, int32_t last, const int16_t* table, int shift)
{
    const __m256i first = _mm256_set1_epi32(table[0]), one = _mm256_set1_epi32(1);
    const __m256i zero = _mm256_setzero_si256();
    for (; x + 7 <= last; x += 8) {
        const __m256i q = qlwide::divideByPowerOfTwo(qlwide::load(p + x), shift);
        const __m256i index = _mm256_min_epi32(_mm256_abs_epi32(q), _mm256_set1_epi32(kTarnGainEntries - 1));
        // The scale of 2 makes the index count 16-bit entries. Index 5 reads entries 4 and 5 and
        // keeps 5; index 0 is raised to 1 for the read and replaced by the blend below.
        const __m256i pairs = _mm256_i32gather_epi32(reinterpret_cast<const int*>(table),
                                                     _mm256_sub_epi32(_mm256_max_epi32(index, one), one), 2);
        const __m256i magnitude =
            _mm256_blendv_epi8(_mm256_srai_epi32(pairs, 16), first, _mm256_cmpeq_epi32(index, zero));
        const __m256i negative = _mm256_cmpgt_epi32(zero, q);
        qlwide::store(p + x, _mm256_blendv_epi8(magnitude, _mm256_sub_epi32(zero, magnitude), negative));
    }
    return x;
}

// Finds the exponent of a power of two, 3 for 8, and gives -1 for other divisors such as 12, zero
// or a negative one, which sends the caller to the plain loop.
int shiftOf(int32_t divisor)
{
    for (int k = 0; k < 31; ++k)
        if (divisor == int32_t(1) << k)
            return k;
    return -1;
}

int32_t applyGainTable(int32_t firstLine, int32_t lastLine, int32_t firstColumn, int32_t lastColumn,
                       const int16_t* table, qlcImgData* plane, int32_t divisor, bool wide)
{
    const int shift = wide && ProcessorHasAvx2() ? shiftOf(divisor) : -1;
    for (int32_t l = firstLine; l <= lastLine; ++l) {
        int32_t* p = plane->GetLineData(l);
        const int32_t x = shift >= 0 ? gainEights(p, firstColumn, lastColumn, table, shift) : firstColumn;
        gainOnes(p, x, lastColumn, table, divisor);
    }
    return 0;
}

}  // namespace

int32_t qlApplyTarnGainTable(int32_t firstLine, int32_t lastLine, int32_t firstColumn, int32_t lastColumn,
                             const int16_t* table, qlcImgData* plane, int32_t divisor)
{
    return applyGainTable(firstLine, lastLine, firstColumn, lastColumn, table, plane, divisor, true);
}

int32_t qlApplyTarnGainTablePlain(int32_t firstLine, int32_t lastLine, int32_t firstColumn, int32_t lastColumn,
                                  const int16_t* table, qlcImgData* plane, int32_t divisor)
{
    return applyGainTable(firstLine, lastLine, firstColumn, lastColumn, table, plane, divisor, false);
}

// A table already held is returned without looking at the curve again, so one table object must
// serve a single curve and develop setting.
int32_t qlHoldTarnGainTable(const qlcRawInfo* raw, int32_t curveInSet, qlTable<int16_t>& table)
{
    if (table)
        return 0;
    int32_t set = 0;
    if (const int32_t s = qlApertureSet(raw, &set))
        return s;
    if (!qlAllocTable(table, kTarnGainEntries))
        return QL_RAW_NO_MEMORY;
    qlTarnGainCurve curve;
    int16_t words[8];
    // Eight consecutive 16-bit words fill the 16-byte curve in the order its fields are declared;
    // reordering the fields would mix up breaks, slopes and intercepts.
    for (int i = 0; i < 8; ++i)
        words[i] = qlTarnWord(raw, set + curveInSet + 2 * i);
    std::memcpy(&curve, words, sizeof curve);
    // A curve the table cannot hold is refused rather than left to map every detail to 0.
    if (const int32_t s = qlMakeTarnGainTable(&curve, table.get(), kTarnGainEntries)) {
        // Without this reset the next call would find a table, return 0 at once and hand out
        // entries that were never filled.
        table.reset();
        return s;
    }
    return 0;
}

// The result points into the develop table and is not owned by the caller, so it lasts no longer
// than that table.
const qlApcParamSet* qlSelectApcParamsTarn(const qlcRawInfo* raw)
{
    int32_t sharpness = 0;
    if (!raw || qlTarnSetting(qlBodyOf(raw), kSharpnessSetting, &sharpness))
        return nullptr;
    const int32_t set = sharpness == 0 ? 0 : sharpness == 1 ? 1 : 2;
    const auto* table = reinterpret_cast<const uint8_t*>(raw->context.developTable);
    return reinterpret_cast<const qlApcParamSet*>(table + QL_APC_FIRST_SET + set * QL_APC_SET_BYTES);
}

int32_t qlGetSharpnessAmountTarn(const qlcRawInfo* raw, int32_t* amount)
{
    int32_t sharpness = 0;
    if (!raw || qlTarnSetting(qlBodyOf(raw), kSharpnessSetting, &sharpness))
        return QL_RAW_BAD_SETTING;
    const int32_t record = sharpness == 0 ? 7 : sharpness == 1 ? 9 : 2;
    int16_t p[8];
    std::memcpy(p, reinterpret_cast<const uint8_t*>(raw->context.developTable) + QL_FIRST_AMOUNT_ROW + 16 * record,
                sizeof p);
    // The segments run from low to twice low, which is why low is also the divisor. At scale 3072
    // with amounts 100 at half and 200 at full scale, the result is 100 + 1024 * 100 / 2048 = 150.
    // Below 512 the amount falls in proportion toward 0.
    const int32_t a = qlRequestOf(raw).scale;
    // Each quotient is taken as a signed 16-bit value before the addition.
    const auto between = [a](int32_t low, int32_t atLow, int32_t atHigh) {
        return atLow + int16_t((a - low) * (atHigh - atLow) / low);
    };
    if (a >= 4096)
        *amount = p[1];
    else if (a >= 2048)
        *amount = between(2048, p[3], p[1]);
    else if (a >= 1024)
        *amount = between(1024, p[5], p[3]);
    else if (a >= 512)
        *amount = between(512, p[7], p[5]);
    else
        *amount = int16_t(a * p[7] / 512);
    return 0;
}

}  // namespace p02
