// Compare-exchange networks over one sample or over eight side by side: the same sequence of
// minima and maxima either way, so a line worked eight samples at a time gives the bytes of the
// line worked one sample at a time. Only the outputs a caller reads are kept by the compiler.
#pragma once

#include <stdint.h>

#include <algorithm>
#include <array>
#include <iterator>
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

// One compare-exchange of a network: v[low] becomes the lower of the two, v[high] the upper.
struct qlExchangePair {
    int low, high;
};

template <const auto& Network, class T, size_t... K>
[[gnu::always_inline]] inline void qlRunExchanges(T* v, std::index_sequence<K...>)
{
    (qlExchange(v[Network[K].low], v[Network[K].high]), ...);
}

// Runs a network's exchanges in order, every index a constant, so that the compiler keeps only
// the exchanges whose results a caller reads.
template <const auto& Network, class T>
[[gnu::always_inline]] inline void qlRunExchanges(T* v)
{
    qlRunExchanges<Network>(v, std::make_index_sequence<std::size(Network)>());
}

// Nine exchanges.
inline constexpr qlExchangePair kSort5Network[] = {
    {0, 1}, {3, 4}, {2, 4}, {2, 3}, {0, 3}, {0, 2}, {1, 4}, {1, 3}, {1, 2},
};

template <class T>
[[gnu::always_inline]] inline void qlSort5(T* v)
{
    qlRunExchanges<kSort5Network>(v);
}

// The odd-even merge sort of eight with the eighth input taken as the largest (sixteen exchanges).
inline constexpr qlExchangePair kSort7Network[] = {
    {0, 1}, {2, 3}, {4, 5}, {0, 2}, {1, 3}, {4, 6}, {1, 2}, {5, 6},
    {0, 4}, {1, 5}, {2, 6}, {2, 4}, {3, 5}, {1, 2}, {3, 4}, {5, 6},
};

template <class T>
[[gnu::always_inline]] inline void qlSort7(T* v)
{
    qlRunExchanges<kSort7Network>(v);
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
    static constexpr std::array<qlExchangePair, Count()> Table()
    {
        std::array<qlExchangePair, Count()> pairs{};
        int k = 0;
        Walk([&](int i, int j) { pairs[k++] = {i, j}; });
        return pairs;
    }
};

template <int N>
inline constexpr auto kMergeExchangeNetwork = qlMergeExchangeNetwork<N>::Table();

// Sorts v[0 ... N-1] by the network above.
template <int N, class T>
[[gnu::always_inline]] inline void qlMergeExchangeSort(T* v)
{
    qlRunExchanges<kMergeExchangeNetwork<N>>(v);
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
