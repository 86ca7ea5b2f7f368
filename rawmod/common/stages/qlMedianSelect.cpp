#include "stages/qlMedianSelect.h"

#include <algorithm>

namespace {

struct Triple {
    int32_t v[3];
};

Triple sortedColumn(const int32_t* a, const int32_t* b, const int32_t* c, int32_t j)
{
    int32_t x = a[j], y = b[j], z = c[j];
    if (y < x)
        std::swap(x, y);
    if (z < y)
        std::swap(y, z);
    if (y < x)
        std::swap(x, y);
    return {{x, y, z}};
}

// Merges two ascending runs into out (lengths na and nb).
void mergeRuns(const int32_t* p, int na, const int32_t* q, int nb, int32_t* out)
{
    int i = 0, k = 0, o = 0;
    while (i < na && k < nb)
        out[o++] = q[k] < p[i] ? q[k++] : p[i++];
    while (i < na)
        out[o++] = p[i++];
    while (k < nb)
        out[o++] = q[k++];
}

// The 8th smallest of fifteen: the run of twelve's 5th to 8th smallest with the extra column,
// since the extra three values move a rank of the twelve by at most three.
int32_t select8of15(const int32_t* run12, const Triple& extra)
{
    int32_t seven[7];
    mergeRuns(run12 + 4, 4, extra.v, 3, seven);
    return seven[3];
}

void copyEnds(const int32_t* centre, int32_t n, int32_t* out)
{
    out[0] = centre[0];
    out[1] = centre[1];
    out[n - 2] = centre[n - 2];
    out[n - 1] = centre[n - 1];
}

}  // namespace

void qlMedian3x5(const int32_t* a, const int32_t* b, const int32_t* c, int32_t n, int32_t* out)
{
    if (n <= 3) {
        for (int32_t j = 0; j < 4 && n == 3; ++j)
            out[j] = b[j];
        for (int32_t j = 0; j < n && n < 3; ++j)
            out[j] = b[j];
        return;
    }
    copyEnds(b, n, out);
    // Each run of twelve (four sorted columns) serves the output on its left and on its right.
    Triple cols[4] = {sortedColumn(a, b, c, 0), sortedColumn(a, b, c, 1), sortedColumn(a, b, c, 2),
                      sortedColumn(a, b, c, 3)};
    int32_t pairA[6], pairB[6], run12[12];
    mergeRuns(cols[0].v, 3, cols[1].v, 3, pairA);
    mergeRuns(cols[2].v, 3, cols[3].v, 3, pairB);
    mergeRuns(pairA, 6, pairB, 6, run12);
    if (n - 3 >= 2)
        out[2] = select8of15(run12, sortedColumn(a, b, c, 4));
    for (int32_t j = 3; j <= n - 3; j += 2) {
        // The run now covers columns j - 1 ... j + 2.
        const Triple next1 = sortedColumn(a, b, c, j + 1);
        const Triple next2 = sortedColumn(a, b, c, j + 2);
        mergeRuns(next1.v, 3, next2.v, 3, pairA);
        std::swap(pairA, pairB);
        mergeRuns(pairA, 6, pairB, 6, run12);
        out[j] = select8of15(run12, sortedColumn(a, b, c, j - 2));
        if (j + 1 <= n - 3)
            out[j + 1] = select8of15(run12, sortedColumn(a, b, c, j + 3));
    }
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
    for (int32_t j = 2; j <= n - 3; ++j) {
        int32_t w[25];
        for (int r = 0; r < 5; ++r)
            for (int k = 0; k < 5; ++k)
                w[5 * r + k] = rows[r][j - 2 + k];
        std::nth_element(w, w + 12, w + 25);
        out[j] = w[12];
    }
}
