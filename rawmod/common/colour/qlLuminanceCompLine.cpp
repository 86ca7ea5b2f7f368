/*
 * Lowers each luminance by two gains, one per colour difference, each looked up by the luminance
 * itself and multiplied by how far the difference passes its threshold. The wide loop takes whole
 * eights from the left and hands back the first column it did not reach, and the plain loop
 * finishes the line. Both must give identical results, so a change to the arithmetic in one
 * belongs in the other too.
 */
#include "colour/qlLuminanceCompLine.h"

#include <algorithm>

#include "colour/qlColourStage.h"
#include "colour/qlWideArithmetic.h"
#include "cpu/ProcessorFeatures.h"

namespace {

void ones(const qlLuminanceCompLine& c, int32_t x, int32_t right)
{
    for (; x <= right; ++x) {
        if (c.plain) {
            c.out[x] = c.y[x] / 8;
            continue;
        }
        // Below the threshold the excess is 0 and that term vanishes. The 64-bit type keeps the
        // table product from overflowing.
        const int64_t xr = std::max(c.cr[x] - c.crThreshold, 0);
        const int64_t xb = std::max(c.cb[x] - c.cbThreshold, 0);
        // A luminance outside 0 ... 65535 takes the table's end entries.
        const int32_t j = qlClamp(c.y[x] / 256, 0, c.entries - 1);
        // With y = 1000, j is 3. A crTable[3] of 64 and an excess of 10 take off 64 * 10 / 128 =
        // 5, so 125 becomes 120 when cb is under its threshold.
        c.out[x] = int32_t(c.y[x] / 8 - c.crTable[j] * xr / 128 - c.cbTable[j] * xb / 128);
    }
}

// The table's word at each lane's index, sign-extended.
QL_AVX2 inline __m256i gatherWords(const int16_t* table, __m256i index)
{
    // Each lane reads its own word and the one after it, so index entries - 1 touches the padding
    // word. The shifts then drop that upper word.
    const __m256i pairs = _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), index, 2);
    return _mm256_srai_epi32(_mm256_slli_epi32(pairs, 16), 16);
}

// An eight whose excesses reach 2^16 (a product past 32 bits) goes one column at a time. Returns
// the first column it left.
QL_AVX2 int32_t eights(const qlLuminanceCompLine& c, int32_t x, int32_t right)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i tCr = _mm256_set1_epi32(c.crThreshold), tCb = _mm256_set1_epi32(c.cbThreshold);
    for (; x + 7 <= right; x += 8) {
        const __m256i y = qlwide::load(c.y + x);
        const __m256i scaled = qlwide::divideByPowerOfTwo(y, 3);
        if (c.plain) {
            qlwide::store(c.out + x, scaled);
            continue;
        }
        const __m256i xr = _mm256_max_epi32(_mm256_sub_epi32(qlwide::load(c.cr + x), tCr), zero);
        const __m256i xb = _mm256_max_epi32(_mm256_sub_epi32(qlwide::load(c.cb + x), tCb), zero);
        if (!qlwide::allWithin(1 << 16, xr, xb)) {
            ones(c, x, x + 7);
            continue;
        }
        // The shift rounds negatives down where the plain division rounds toward zero, but the
        // clamp brings both to entry 0.
        const __m256i j = qlwide::clamped(_mm256_srai_epi32(y, 8), 0, c.entries - 1);
        const __m256i r = qlwide::divideByPowerOfTwo(_mm256_mullo_epi32(gatherWords(c.crTable, j), xr), 7);
        const __m256i b = qlwide::divideByPowerOfTwo(_mm256_mullo_epi32(gatherWords(c.cbTable, j), xb), 7);
        qlwide::store(c.out + x, _mm256_sub_epi32(_mm256_sub_epi32(scaled, r), b));
    }
    return x;
}

}  // namespace

void qlLuminanceCompLinePlain(const qlLuminanceCompLine& line, int32_t left, int32_t right)
{
    ones(line, left, right);
}

void qlLuminanceCompLineApply(const qlLuminanceCompLine& line, int32_t left, int32_t right)
{
    const int32_t x = ProcessorHasAvx2() ? eights(line, left, right) : left;
    ones(line, x, right);
}
