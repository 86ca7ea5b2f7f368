/*
 * Turns a brightness gain record into a table of gains, and luminance samples into the indices
 * that select from it. A record can be copied out of the module table by byte offset; its
 * sharpness amount is then settled and passed with it to the fill routine. Indices are clamped to
 * the table's entries, so a lookup stays inside it. The line function gives the four-wide loop
 * only columns with two neighbours on each side, and the single-column function does the rest.
 */
#include "detail/qlDetailGainTable.h"

#include <algorithm>
#include <cstring>

#include "colour/qlApcParams.h"
#include "colour/qlWideArithmetic.h"
#include "cpu/ProcessorFeatures.h"
#include "qlRawModStatus.h"

int32_t qlMakeDetailGainTable(qlTable<uint16_t>& table, const qlBrightnessGainRecord& record, const qlcRawInfo* raw)
{
    if (!qlAllocTable(table, QL_BRIGHTNESS_GAIN_ENTRIES))
        return QL_RAW_NO_MEMORY;
    if (!qlSelectApcParams(raw))
        return QL_RAW_BAD_SETTING;
    int32_t amount = 256;
    int32_t status = 0;
    // A record with fixedAmount 1 keeps 256; otherwise its own amount is the starting value,
    // adjusted by the routine and then boosted.
    if (record.fixedAmount != 1) {
        amount = record.initialAmount;
        int32_t second = 0;
        status = qlTableSharpnessAmount(&amount, &second, raw);
        amount += qlDetailAmountBoost(raw);
    }
    // The table is filled even when status is nonzero, and a failure here takes precedence over
    // that status.
    if (const int32_t s = qlFillBrightnessGainTable(record, amount, table.get()))
        return s;
    return status;
}

qlBrightnessGainRecord qlGainRecordAt(const qlcRawInfo* raw, int byteOffset)
{
    // Stays all zero when raw is null or the record would not lie wholly inside the table.
    qlBrightnessGainRecord record{};
    if (raw && byteOffset >= 0 && byteOffset + int(sizeof record) <= QL_DEVELOP_TABLE_BYTES)
        std::memcpy(&record, reinterpret_cast<const uint8_t*>(raw->context.developTable) + byteOffset, sizeof record);
    return record;
}

int32_t qlBrightnessIndex(const int32_t* y, int32_t x, int32_t L, int32_t R, double f)
{
    double v;
    if (x <= L + 1 || x >= R - 1)
        v = y[x] * f;
    else
        v = (double(y[x - 2]) + y[x + 2] + 2.0 * (double(y[x - 1]) + y[x] + y[x + 1])) * f * 0.125;
    // The weights add up to 8, hence the 0.125: samples 80, 100, 120, 100, 80 with f = 2 give (160
    // + 640) x 2 x 0.125 = 200. Clamping comes before the cast, which drops the fraction and could
    // not hold every double.
    return int32_t(std::clamp(v, 0.0, double(QL_BRIGHTNESS_GAIN_ENTRIES - 1)));
}

namespace {

QL_AVX2 inline __m256d fourAt(const int32_t* y)
{
    return _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y)));
}

// Four columns from x on, all at least two columns inside L ... R, while four fit before to.
QL_AVX2 int32_t brightnessFours(const int32_t* y, int32_t x, int32_t to, double f, int32_t* index)
{
    const __m256d scale = _mm256_set1_pd(f), eighth = _mm256_set1_pd(0.125), two = _mm256_set1_pd(2.0);
    const __m256d top = _mm256_set1_pd(double(QL_BRIGHTNESS_GAIN_ENTRIES - 1)), zero = _mm256_setzero_pd();
    for (; x + 3 <= to; x += 4) {
        const __m256d outer = _mm256_add_pd(fourAt(y + x - 2), fourAt(y + x + 2));
        const __m256d inner = _mm256_mul_pd(two, _mm256_add_pd(_mm256_add_pd(fourAt(y + x - 1), fourAt(y + x)), fourAt(y + x + 1)));
        // Scale first, then the eighth, as in the single-column form, so that both round alike.
        const __m256d v = _mm256_mul_pd(_mm256_mul_pd(_mm256_add_pd(outer, inner), scale), eighth);
        const __m128i i = _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(v, zero), top));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(index + x), i);
    }
    return x;
}

}  // namespace

void qlBrightnessIndexLinePlain(const int32_t* y, int32_t L, int32_t R, double f, int32_t* index)
{
    for (int32_t x = L; x <= R; ++x)
        index[x] = qlBrightnessIndex(y, x, L, R, f);
}

void qlBrightnessIndexLine(const int32_t* y, int32_t L, int32_t R, double f, int32_t* index)
{
    // Below five columns no column has two neighbours on both sides.
    if (!ProcessorHasAvx2() || R - L < 4) {
        qlBrightnessIndexLinePlain(y, L, R, f, index);
        return;
    }
    // The two columns at each edge alone; the inner ones four at a time.
    int32_t x = L;
    for (; x <= L + 1; ++x)
        index[x] = qlBrightnessIndex(y, x, L, R, f);
    // R - 2 is the last column whose right-hand reads end at R. With L = 0 and R = 12 the fours
    // cover 2 to 9, leaving 10 to 12 to the loop below.
    x = brightnessFours(y, x, R - 2, f, index);
    for (; x <= R; ++x)
        index[x] = qlBrightnessIndex(y, x, L, R, f);
}
