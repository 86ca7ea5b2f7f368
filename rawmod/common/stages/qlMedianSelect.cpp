#include "stages/qlMedianSelect.h"

#include <algorithm>
#include <cstring>

#include "cpu/ProcessorFeatures.h"
#include "stages/qlMinMaxNetwork.h"

namespace {

void copyEnds(const int32_t* centre, int32_t n, int32_t* out)
{
    out[0] = centre[0];
    out[1] = centre[1];
    out[n - 2] = centre[n - 2];
    out[n - 1] = centre[n - 1];
}

// Outputs j ... last, one at a time.
void medianOnes(const int32_t* a, const int32_t* b, const int32_t* c, int32_t j, int32_t last, int32_t* out)
{
    for (; j <= last; ++j)
        qlMedianOf15(a + j - 2, b + j - 2, c + j - 2, out[j]);
}

// Outputs from j on, eight at a time while a whole eight ends at or before last; returns the
// first output it left. Each window sorts its five columns before its rows; a column is shared by
// five windows, so the columns of a block of outputs are sorted once, by the same exchanges, into
// low, mid and high, and the windows read them from there.
QL_AVX2 int32_t medianEights(const int32_t* a, const int32_t* b, const int32_t* c, int32_t j, int32_t last,
                             int32_t* out)
{
    constexpr int32_t kBlock = 32;
    int32_t low[kBlock + 4], mid[kBlock + 4], high[kBlock + 4];
    while (j + 7 <= last) {
        const int32_t outputs = std::min(kBlock, (last + 1 - j) / 8 * 8);
        // Columns j - 2 ... j + outputs + 1, eight at a time and then one at a time.
        const int32_t columns = outputs + 4;
        int32_t k = 0;
        for (; k + 8 <= columns; k += 8) {
            qlLanes8 l, m, h;
            std::memcpy(&l, a + j - 2 + k, sizeof l);
            std::memcpy(&m, b + j - 2 + k, sizeof m);
            std::memcpy(&h, c + j - 2 + k, sizeof h);
            qlSort3(l, m, h);
            std::memcpy(low + k, &l, sizeof l);
            std::memcpy(mid + k, &m, sizeof m);
            std::memcpy(high + k, &h, sizeof h);
        }
        for (; k < columns; ++k) {
            low[k] = a[j - 2 + k];
            mid[k] = b[j - 2 + k];
            high[k] = c[j - 2 + k];
            qlSort3(low[k], mid[k], high[k]);
        }
        for (int32_t o = 0; o < outputs; o += 8) {
            qlLanes8 rl[5], rm[5], rh[5];
            for (int q = 0; q < 5; ++q) {
                std::memcpy(&rl[q], low + o + q, sizeof rl[q]);
                std::memcpy(&rm[q], mid + o + q, sizeof rm[q]);
                std::memcpy(&rh[q], high + o + q, sizeof rh[q]);
            }
            qlLanes8 median;
            qlMedianOfSortedColumns(rl, rm, rh, median);
            std::memcpy(out + j + o, &median, sizeof median);
        }
        j += outputs;
    }
    return j;
}

// The 5 x 5 medians centred on columns x ... last into out[0 ...], one at a time.
void medianOf25Ones(const int32_t* const rows[5], int32_t x, int32_t last, int32_t* out)
{
    for (; x <= last; ++x, ++out) {
        const int32_t* window[5];
        for (int r = 0; r < 5; ++r)
            window[r] = rows[r] + x - 2;
        qlMedianOf25(window, *out);
    }
}

// The same eight at a time while a whole eight ends at or before last; returns the first column
// it left.
QL_AVX2 int32_t medianOf25Eights(const int32_t* const rows[5], int32_t first, int32_t last, int32_t* out)
{
    int32_t x = first;
    for (; x + 7 <= last; x += 8) {
        qlLanes8 lanes[5][5];
        for (int r = 0; r < 5; ++r)
            for (int k = 0; k < 5; ++k)
                std::memcpy(&lanes[r][k], rows[r] + x - 2 + k, sizeof lanes[r][k]);
        const qlLanes8* window[5] = {lanes[0], lanes[1], lanes[2], lanes[3], lanes[4]};
        qlLanes8 median;
        qlMedianOf25(window, median);
        std::memcpy(out + (x - first), &median, sizeof median);
    }
    return x;
}

// The lines too short for a window: the centre row as it is.
bool shortLine(const int32_t* b, int32_t n, int32_t* out)
{
    if (n > 3)
        return false;
    for (int32_t j = 0; j < 4 && n == 3; ++j)
        out[j] = b[j];
    for (int32_t j = 0; j < n && n < 3; ++j)
        out[j] = b[j];
    return true;
}

}  // namespace

void qlMedian3x5(const int32_t* a, const int32_t* b, const int32_t* c, int32_t n, int32_t* out)
{
    if (shortLine(b, n, out))
        return;
    copyEnds(b, n, out);
    const int32_t j = ProcessorHasAvx2() ? medianEights(a, b, c, 2, n - 3, out) : 2;
    medianOnes(a, b, c, j, n - 3, out);
}

void qlMedian3x5Plain(const int32_t* a, const int32_t* b, const int32_t* c, int32_t n, int32_t* out)
{
    if (shortLine(b, n, out))
        return;
    copyEnds(b, n, out);
    medianOnes(a, b, c, 2, n - 3, out);
}

void qlMedian3x5Alt(const int32_t* a, const int32_t* b, const int32_t* c, int32_t n, int32_t* out)
{
    if (n <= 3) {
        qlMedian3x5(a, b, c, n, out);
        return;
    }
    copyEnds(b, n, out);
    for (int32_t j = 2; j <= n - 3; ++j) {
        int32_t w[15];
        for (int k = 0; k < 5; ++k) {
            w[k] = a[j - 2 + k];
            w[5 + k] = b[j - 2 + k];
            w[10 + k] = c[j - 2 + k];
        }
        std::nth_element(w, w + 7, w + 15, [](int32_t x, int32_t y) { return x > y; });
        out[j] = w[7];
    }
}

void qlMedian5x5(const int32_t* a, const int32_t* b, const int32_t* c, const int32_t* d, const int32_t* e, int32_t n,
                 int32_t* out)
{
    if (n < 4) {
        for (int32_t j = 0; j < n; ++j)
            out[j] = c[j];
        return;
    }
    copyEnds(c, n, out);
    const int32_t* rows[5] = {a, b, c, d, e};
    qlMedianRun5x5(rows, 2, n - 3, out + 2);
}

void qlMedianRun5x5(const int32_t* const rows[5], int32_t first, int32_t last, int32_t* out)
{
    const int32_t x = ProcessorHasAvx2() ? medianOf25Eights(rows, first, last, out) : first;
    medianOf25Ones(rows, x, last, out + (x - first));
}

void qlMedianRun5x5Plain(const int32_t* const rows[5], int32_t first, int32_t last, int32_t* out)
{
    medianOf25Ones(rows, first, last, out);
}
