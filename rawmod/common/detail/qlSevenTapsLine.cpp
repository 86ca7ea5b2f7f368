#include "detail/qlSevenTapsLine.h"

#include <cstdlib>

#include "colour/qlWideArithmetic.h"
#include "cpu/ProcessorFeatures.h"

namespace {

void ones(const qlSevenTapsLine& f, int32_t x, int32_t to)
{
    for (; x <= to; ++x) {
        int64_t v = 0;
        for (int k = 0; k < 7; ++k)
            if (f.taps[k] != 0)
                v += int64_t(f.taps[k]) * f.n[k][x];
        f.out[x] = int32_t(v * f.mul / f.div);
    }
}

// Samples below 2^20 keep the sum and its product within 32 bits for these filters.
constexpr int32_t kSampleLimit = 1 << 20;

// log2 of the divisor when it is a power of two and the taps and factor are small enough for
// 32-bit sums of samples below the limit; -1 otherwise.
int wideShift(const qlSevenTapsLine& f)
{
    int64_t weight = 0;
    for (int k = 0; k < 7; ++k)
        weight += std::llabs(f.taps[k]);
    if (weight * std::llabs(f.mul) >= (int64_t(1) << 11))
        return -1;
    for (int k = 0; k <= 16; ++k)
        if (f.div == (1 << k))
            return k;
    return -1;
}

// An eight with a sample at or past the limit goes one column at a time. Returns the first column
// it left.
QL_AVX2 int32_t eights(const qlSevenTapsLine& f, int shift, int32_t x, int32_t to)
{
    // Only the lines of taps other than zero are read.
    int used[7];
    __m256i taps[7];
    int count = 0;
    for (int k = 0; k < 7; ++k)
        if (f.taps[k] != 0) {
            used[count] = k;
            taps[count++] = _mm256_set1_epi32(f.taps[k]);
        }
    const __m256i mul = _mm256_set1_epi32(f.mul);
    const __m256i outside = _mm256_set1_epi32(~(kSampleLimit - 1));
    for (; x + 7 <= to; x += 8) {
        __m256i s[7];
        __m256i sizes = _mm256_setzero_si256();
        for (int i = 0; i < count; ++i) {
            s[i] = qlwide::load(f.n[used[i]] + x);
            sizes = _mm256_or_si256(sizes, _mm256_abs_epi32(s[i]));
        }
        if (!_mm256_testz_si256(sizes, outside)) {
            ones(f, x, x + 7);
            continue;
        }
        __m256i v = _mm256_setzero_si256();
        for (int i = 0; i < count; ++i)
            v = _mm256_add_epi32(v, _mm256_mullo_epi32(taps[i], s[i]));
        v = _mm256_mullo_epi32(v, mul);
        qlwide::store(f.out + x, shift == 0 ? v : qlwide::divideByPowerOfTwo(v, shift));
    }
    return x;
}

}  // namespace

void qlSevenTapsLinePlain(const qlSevenTapsLine& line, int32_t from, int32_t to)
{
    ones(line, from, to);
}

void qlSevenTapsLineApply(const qlSevenTapsLine& line, int32_t from, int32_t to)
{
    int32_t x = from;
    if (ProcessorHasAvx2())
        if (const int shift = wideShift(line); shift >= 0)
            x = eights(line, shift, x, to);
    ones(line, x, to);
}
