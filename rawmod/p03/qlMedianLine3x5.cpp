/*
 * Takes the median of the 15 samples in a window of three rows by five columns sliding along a
 * line; the two columns at each end keep the centre row's values. The plain path sorts each column
 * once as it enters a ring of five, merges pairs of columns into sextets, and reduces the two
 * sextets to the four values that can still be the median. The fifth column then decides among
 * them.
 */
#include "qlMedianLine3x5.h"

#include <algorithm>

#include "cpu/ProcessorFeatures.h"
#include "stages/qlMedianSelect.h"
#include "stages/qlMinMaxNetwork.h"

namespace p03 {

namespace {

using std::max;
using std::min;

// The ring's slots: 0 and 1 make sextet A, 2 and 3 sextet B, 4 stands alone. The slot refilled
// after slot s.
constexpr int kNextSlot[5] = {1, 2, 3, 4, 0};

void sortColumn(const int32_t* above, const int32_t* centre, const int32_t* below, int32_t j, int32_t slot[3])
{
    slot[0] = above[j];
    slot[1] = centre[j];
    slot[2] = below[j];
    qlSort3(slot[0], slot[1], slot[2]);
}

}  // namespace

// Both triples must already ascend. For {1, 4, 9} and {2, 3, 5} the minima and maxima give 1 3 5 2
// 4 9, and the three exchanges turn that into 1 2 3 4 5 9.
qlSextet qlcMergeTriples(const int32_t a[3], const int32_t b[3])
{
    qlSextet s{{min(a[0], b[0]), min(a[1], b[1]), min(a[2], b[2]), max(a[0], b[0]), max(a[1], b[1]), max(a[2], b[2])}};
    qlExchange(s.v[2], s.v[3]);
    qlExchange(s.v[1], s.v[2]);
    qlExchange(s.v[3], s.v[4]);
    return s;
}

// Keeps ranks 4 to 7, counted from 0, of the twelve: the median of fifteen has rank 7, and the
// three samples still outside can lower that by at most 3.
qlMiddleQuad qlcMergeSextetsMiddle(const qlSextet& a, const qlSextet& b)
{
    const int32_t* xa = a.v;
    const int32_t* xb = b.v;
    const auto x = [&](int i) { return i < 6 ? xa[i] : xb[i - 6]; };
    int32_t y[12];
    y[0] = min(x(0), x(10));
    y[10] = max(x(0), x(10));
    y[1] = min(x(1), x(11));
    y[11] = max(x(1), x(11));
    y[4] = min(x(4), x(6));
    y[6] = max(x(4), x(6));

    y[2] = min(x(2), y[4]);
    y[4] = max(x(2), y[4]);
    y[8] = max(y[6], x(8));
    y[6] = min(y[6], x(8));

    y[2] = max(y[2], y[0]);
    qlExchange(y[4], y[6]);
    y[8] = min(y[8], y[10]);
    y[4] = max(y[4], y[2]);
    qlExchange(y[6], y[8]);

    y[5] = min(x(5), x(7));
    y[7] = max(x(5), x(7));
    y[3] = min(x(3), y[5]);
    y[5] = max(x(3), y[5]);
    y[9] = max(y[7], x(9));
    y[7] = min(y[7], x(9));

    y[3] = max(y[3], y[1]);
    qlExchange(y[5], y[7]);
    y[9] = min(y[9], y[11]);
    qlExchange(y[3], y[5]);
    y[7] = min(y[7], y[9]);

    // Joins the even and odd chains merged separately above; outputs that cannot reach ranks 4 to
    // 7 are dropped, hence the lone min and max.
    y[4] = max(y[4], y[3]);
    qlExchange(y[5], y[6]);
    y[7] = min(y[7], y[8]);
    return {{y[4], y[5], y[6], y[7]}};
}

int32_t qlcMedianOfSeven(const qlMiddleQuad& c, const int32_t t[3])
{
    // Without this exit a triple wholly above the quad would yield t[0] instead of c.v[3].
    if (t[0] >= c.v[3])
        return c.v[3];
    // For c {10, 20, 30, 40} and t {15, 25, 35}, m is 25 and b is 20, so the result is 25.
    const int32_t m = min(max(t[1], c.v[0]), c.v[2]);
    const int32_t b = min(t[2], c.v[1]);
    return t[0] < b ? max(b, m) : max(t[0], m);
}

void qlcMedianLine3x5(const int32_t* above, const int32_t* centre, const int32_t* below, int32_t n, int32_t* out)
{
    // A median is the same value whichever network selects it; from five columns on the
    // framework's line writes exactly this line's samples.
    if (n >= 5 && ProcessorHasAvx2())
        qlMedian3x5(above, centre, below, n, out);
    else
        qlcMedianLine3x5Plain(above, centre, below, n, out);
}

void qlcMedianLine3x5Plain(const int32_t* above, const int32_t* centre, const int32_t* below, int32_t n,
                           int32_t* out)
{
    if (n < 5) {
        std::copy_n(centre, max(n, 0), out);
        return;
    }
    out[0] = centre[0];
    out[1] = centre[1];
    int32_t ring[5][3];
    for (int s = 0; s < 4; ++s)
        sortColumn(above, centre, below, s, ring[s]);
    qlSextet a = qlcMergeTriples(ring[0], ring[1]);
    qlSextet b = qlcMergeTriples(ring[2], ring[3]);
    qlMiddleQuad middle = qlcMergeSextetsMiddle(a, b);
    int slot = 4;  // the slot the next entering column fills: the oldest column's
    for (int32_t j = 2; j <= n - 3; ++j) {
        sortColumn(above, centre, below, j + 2, ring[slot]);
        if (slot < 2)
            a = qlcMergeTriples(ring[0], ring[1]);
        else if (slot < 4)
            b = qlcMergeTriples(ring[2], ring[3]);
        // Refilling slot 4 changes neither sextet, so the previous quad still holds.
        if (slot < 4)
            middle = qlcMergeSextetsMiddle(a, b);
        out[j] = qlcMedianOfSeven(middle, ring[4]);
        slot = kNextSlot[slot];
    }
    out[n - 2] = centre[n - 2];
    out[n - 1] = centre[n - 1];
}

}  // namespace p03
