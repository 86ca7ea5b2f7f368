/*
 * Adds one row of bytes onto 16-bit column sums, choosing the widest form at run time. Each wider
 * form works through whole blocks and hands what is left to the next narrower one, down to the
 * plain loop, so any length works. The sums wrap silently: from zero, 257 rows of 255 reach
 * exactly 65535, and one more such row could overflow.
 */
#include "ColumnSums.h"

#ifdef __x86_64__
#include <immintrin.h>
#endif

#include "cpu/ProcessorFeatures.h"

namespace stitchkit {

void AddRowToSumsPlain(uint16_t* sums, const uint8_t* row, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        sums[i] = uint16_t(sums[i] + row[i]);
}

#ifdef __x86_64__

// Sixteen bytes widened to sixteen 16-bit sums, two registers; the tail a byte at a time.
void AddRowToSumsSse2(uint16_t* sums, const uint8_t* row, size_t n)
{
    size_t i = 0;
    // Interleaving with zero bytes turns each byte into an unsigned 16-bit value.
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        __m128i* to = reinterpret_cast<__m128i*>(sums + i);
        _mm_storeu_si128(to, _mm_add_epi16(_mm_loadu_si128(to), _mm_unpacklo_epi8(bytes, zero)));
        _mm_storeu_si128(to + 1, _mm_add_epi16(_mm_loadu_si128(to + 1), _mm_unpackhi_epi8(bytes, zero)));
    }
    // At most 15 bytes remain; a row shorter than 16 is done entirely here.
    AddRowToSumsPlain(sums + i, row + i, n - i);
}

// Thirty-two bytes a turn, each half widened to one register of sixteen sums.
QL_AVX2 void AddRowToSumsAvx2(uint16_t* sums, const uint8_t* row, size_t n)
{
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        // Loaded as two halves because the widening takes 16 bytes and keeps their order across
        // the full register.
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i + 16));
        __m256i* to = reinterpret_cast<__m256i*>(sums + i);
        _mm256_storeu_si256(to, _mm256_add_epi16(_mm256_loadu_si256(to), _mm256_cvtepu8_epi16(low)));
        _mm256_storeu_si256(to + 1, _mm256_add_epi16(_mm256_loadu_si256(to + 1), _mm256_cvtepu8_epi16(high)));
    }
    // For n = 63, 32 bytes are done above, 16 by SSE2 and 15 singly.
    AddRowToSumsSse2(sums + i, row + i, n - i);
}

void AddRowToSums(uint16_t* sums, const uint8_t* row, size_t n)
{
    if (ProcessorHasAvx2())
        AddRowToSumsAvx2(sums, row, n);
    else
        AddRowToSumsSse2(sums, row, n);
}

#else

void AddRowToSumsSse2(uint16_t* sums, const uint8_t* row, size_t n) { AddRowToSumsPlain(sums, row, n); }
void AddRowToSumsAvx2(uint16_t* sums, const uint8_t* row, size_t n) { AddRowToSumsPlain(sums, row, n); }
void AddRowToSums(uint16_t* sums, const uint8_t* row, size_t n) { AddRowToSumsPlain(sums, row, n); }

#endif

}  // namespace stitchkit
