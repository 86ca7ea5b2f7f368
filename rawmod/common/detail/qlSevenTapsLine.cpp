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
    __m256i taps[7];
    for (int k = 0; k < 7; ++k)
        taps[k] = _mm256_set1_epi32(f.taps[k]);
    const __m256i mul = _mm256_set1_epi32(f.mul);
    for (; x + 7 <= to; x += 8) {
        __m256i s[7];
        for (int k = 0; k < 7; ++k)
            s[k] = qlwide::load(f.n[k] + x);
        if (!qlwide::allWithin(kSampleLimit, s[0], s[1], s[2], s[3], s[4], s[5], s[6])) {
            ones(f, x, x + 7);
            continue;
        }
        __m256i v = _mm256_mullo_epi32(taps[0], s[0]);
        for (int k = 1; k < 7; ++k)
            v = _mm256_add_epi32(v, _mm256_mullo_epi32(taps[k], s[k]));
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
