#include "registration/CandidateSums.h"

#include <algorithm>

#include <immintrin.h>

#include "cpu/ProcessorFeatures.h"

namespace {

constexpr int kLanes = 8;

// Eight candidates at a time, the sums kept in registers over the whole window instead
// of being read and written back for every template pixel. The pixels are below 256, so
// each product is one 16-bit multiply-add against a zero high half; integer sums wrap
// alike in any order, so they equal the plain run's. A last block short of eight
// candidates is taken as the eight that end the row, which gives those before it their
// same sums again. Needs count >= 8.
QL_AVX2 void SumEights(const unsigned char* T, const unsigned char* corner, std::ptrdiff_t stride,
                       int count, int ww, int wh, uint32_t* c, uint32_t* eS)
{
    for (int first = 0; first < count; first += kLanes) {
        const int k = std::min(first, count - kLanes);
        __m256i products = _mm256_setzero_si256(), squares = _mm256_setzero_si256();
        const unsigned char* t = T;
        const unsigned char* row = corner + k;
        for (int r = 0; r < wh; ++r, t += ww, row += stride)
            for (int q = 0; q < ww; ++q) {
                const __m256i s =
                    _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + q)));
                products = _mm256_add_epi32(products, _mm256_madd_epi16(s, _mm256_set1_epi32(t[q])));
                squares = _mm256_add_epi32(squares, _mm256_madd_epi16(s, s));
            }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(c + k), products);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(eS + k), squares);
    }
}

}  // namespace

// Every template pixel weighs a run of a search row; the squares are summed down each
// column of the window once, then slid across, so that the inner loops run along rows.
void SumCandidateRowPlain(const unsigned char* T, const unsigned char* corner,
                          std::ptrdiff_t stride, int count, int ww, int wh, RowSums& sums)
{
    const int span = count + ww - 1;
    sums.c.assign(size_t(count), 0);
    sums.eS.resize(size_t(count));
    sums.columns.assign(size_t(span), 0);
    uint32_t* c = sums.c.data();
    uint32_t* columns = sums.columns.data();
    const unsigned char* s = corner;
    for (int r = 0; r < wh; ++r, T += ww, s += stride) {
        for (int x = 0; x < span; ++x)
            columns[x] += uint32_t(s[x]) * s[x];
        for (int q = 0; q < ww; ++q) {
            const uint32_t t = T[q];
            const unsigned char* run = s + q;
            for (int k = 0; k < count; ++k)
                c[k] += t * run[k];
        }
    }
    uint32_t window = 0;
    for (int x = 0; x < ww - 1; ++x)
        window += columns[x];
    for (int k = 0; k < count; ++k) {
        window += columns[k + ww - 1];
        sums.eS[size_t(k)] = window;
        window -= columns[k];
    }
}

void SumCandidateRow(const unsigned char* T, const unsigned char* corner, std::ptrdiff_t stride,
                     int count, int ww, int wh, RowSums& sums)
{
    if (count < kLanes || !ProcessorHasAvx2()) {
        SumCandidateRowPlain(T, corner, stride, count, ww, wh, sums);
        return;
    }
    sums.c.resize(size_t(count));
    sums.eS.resize(size_t(count));
    SumEights(T, corner, stride, count, ww, wh, sums.c.data(), sums.eS.data());
}
