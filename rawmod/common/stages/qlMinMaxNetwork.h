// Compare-exchange networks over one sample or over eight side by side: the same sequence of
// minima and maxima either way, so a line worked eight samples at a time gives the bytes of the
// line worked one sample at a time. Only the outputs a caller reads are kept by the compiler.
#pragma once

#include <stdint.h>

#include <algorithm>
#include <utility>

// Eight samples, one per lane; the wide loops that use it are built for AVX2.
typedef int32_t qlLanes8 __attribute__((vector_size(32)));

// a becomes the lower of the two, b the upper.
inline void qlExchange(int32_t& a, int32_t& b)
{
    const int32_t low = std::min(a, b);
    b = std::max(a, b);
    a = low;
}
[[gnu::always_inline]] inline void qlExchange(qlLanes8& a, qlLanes8& b)
{
    const qlLanes8 low = a < b ? a : b;
    b = a < b ? b : a;
    a = low;
}

template <class T>
[[gnu::always_inline]] inline void qlSort3(T& a, T& b, T& c)
{
    qlExchange(a, b);
    qlExchange(b, c);
    qlExchange(a, b);
}

// Nine exchanges.
template <class T>
[[gnu::always_inline]] inline void qlSort5(T* v)
{
    qlExchange(v[0], v[1]);
    qlExchange(v[3], v[4]);
    qlExchange(v[2], v[4]);
    qlExchange(v[2], v[3]);
    qlExchange(v[0], v[3]);
    qlExchange(v[0], v[2]);
    qlExchange(v[1], v[4]);
    qlExchange(v[1], v[3]);
    qlExchange(v[1], v[2]);
}

// The odd-even merge sort of eight with the eighth input taken as the largest (sixteen exchanges).
template <class T>
[[gnu::always_inline]] inline void qlSort7(T* v)
{
    qlExchange(v[0], v[1]);
    qlExchange(v[2], v[3]);
    qlExchange(v[4], v[5]);
    qlExchange(v[0], v[2]);
    qlExchange(v[1], v[3]);
    qlExchange(v[4], v[6]);
    qlExchange(v[1], v[2]);
    qlExchange(v[5], v[6]);
    qlExchange(v[0], v[4]);
    qlExchange(v[1], v[5]);
    qlExchange(v[2], v[6]);
    qlExchange(v[2], v[4]);
    qlExchange(v[3], v[5]);
    qlExchange(v[1], v[2]);
    qlExchange(v[3], v[4]);
    qlExchange(v[5], v[6]);
}

// The second half of the 3 x 5 median below, for a window whose columns are already sorted
// (low[k] <= mid[k] <= high[k]): the rows sorted, then the seven.
template <class T>
[[gnu::always_inline]] inline void qlMedianOfSortedColumns(T low[5], T mid[5], T high[5], T& median)
{
    qlSort5(low);
    qlSort5(mid);
    qlSort5(high);
    T seven[7] = {low[3], low[4], mid[1], mid[2], mid[3], high[0], high[1]};
    qlSort7(seven);
    median = seven[3];
}

// The median (8th smallest) of a 3 x 5 window given as rows a, b, c of five. With each column
// sorted and then each row, rows and columns stay sorted; four samples are then known to lie
// below the median and four above, so it is the median of the seven others.
template <class T>
[[gnu::always_inline]] inline void qlMedianOf15(const T* a, const T* b, const T* c, T& median)
{
    T low[5], mid[5], high[5];
    for (int k = 0; k < 5; ++k) {
        low[k] = a[k];
        mid[k] = b[k];
        high[k] = c[k];
        qlSort3(low[k], mid[k], high[k]);
    }
    qlMedianOfSortedColumns(low, mid, high, median);
}

// The exchanges of the merge-exchange sort of n samples (Batcher's, in the form that takes any
// n): pairs (i, i + d) over falling strides p, each merge's differences q - p.
template <int N>
struct qlMergeExchangeNetwork {
    static constexpr int Count()
    {
        int count = 0;
        Walk([&](int, int) { ++count; });
        return count;
    }
    template <class F>
    static constexpr void Walk(F&& exchange)
    {
        int t = 0;
        while ((1 << t) < N)
            ++t;
        for (int p = 1 << (t - 1); p > 0; p /= 2) {
            int q = 1 << (t - 1), r = 0, d = p;
            for (;;) {
                for (int i = 0; i < N - d; ++i)
                    if ((i & p) == r)
                        exchange(i, i + d);
                if (q == p)
                    break;
                d = q - p;
                q /= 2;
                r = p;
            }
        }
    }
    struct Pairs {
        int low[Count()], high[Count()];
    };
    static constexpr Pairs Table()
    {
        Pairs pairs{};
        int k = 0;
        Walk([&](int i, int j) {
            pairs.low[k] = i;
            pairs.high[k] = j;
            ++k;
        });
        return pairs;
    }
};

// Sorts v[0 ... N-1] by the network above, every index a constant, so that the compiler keeps
// only the exchanges whose results a caller reads.
template <int N, class T>
[[gnu::always_inline]] inline void qlMergeExchangeSort(T* v)
{
    constexpr auto pairs = qlMergeExchangeNetwork<N>::Table();
    [&]<int... K>(std::integer_sequence<int, K...>) {
        (qlExchange(v[pairs.low[K]], v[pairs.high[K]]), ...);
    }(std::make_integer_sequence<int, qlMergeExchangeNetwork<N>::Count()>());
}

// The median (13th smallest) of a 5 x 5 window given as rows of five.
template <class T>
[[gnu::always_inline]] inline void qlMedianOf25(const T* const rows[5], T& median)
{
    T v[25];
    for (int r = 0; r < 5; ++r)
        for (int k = 0; k < 5; ++k)
            v[5 * r + k] = rows[r][k];
    qlMergeExchangeSort<25>(v);
    median = v[12];
}
