// The chroma median of the EC119_121 module: its three networks and the line routine against a
// plain sort of every window, ties included, for every line length, with nothing read past the
// rows' ends.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "qlMedianLine3x5.h"

namespace {

using namespace p03;

// The 8th smallest of the fifteen samples of columns j - 2 ... j + 2.
int32_t sortedMedian(const std::vector<int32_t>* rows, int32_t j)
{
    std::vector<int32_t> w;
    for (int r = 0; r < 3; ++r)
        for (int32_t k = j - 2; k <= j + 2; ++k)
            w.push_back(rows[r][size_t(k)]);
    std::sort(w.begin(), w.end());
    return w[7];
}

std::vector<int32_t> randomRow(std::mt19937& rng, int32_t n, int32_t spread)
{
    std::uniform_int_distribution<int32_t> d(-spread, spread);
    std::vector<int32_t> row(static_cast<size_t>(n));
    for (int32_t& v : row)
        v = d(rng);
    return row;
}

template <size_t N>
std::array<int32_t, N> sortedRandom(std::mt19937& rng, int32_t spread)
{
    std::uniform_int_distribution<int32_t> d(-spread, spread);
    std::array<int32_t, N> a;
    for (int32_t& v : a)
        v = d(rng);
    std::sort(a.begin(), a.end());
    return a;
}

TEST(P03MedianNetworks, MergeAndSelectAsASortWould)
{
    std::mt19937 rng(5);
    // A small spread makes ties the rule, a large one the exception.
    for (int32_t spread : {1, 3, 1000}) {
        for (int i = 0; i < 3000; ++i) {
            const auto a = sortedRandom<3>(rng, spread), b = sortedRandom<3>(rng, spread);
            std::vector<int32_t> all(a.begin(), a.end());
            all.insert(all.end(), b.begin(), b.end());
            std::sort(all.begin(), all.end());
            const qlSextet s = qlcMergeTriples(a.data(), b.data());
            ASSERT_TRUE(std::equal(all.begin(), all.end(), s.v)) << "triples, spread " << spread;

            const auto x = sortedRandom<6>(rng, spread), y = sortedRandom<6>(rng, spread);
            std::vector<int32_t> twelve(x.begin(), x.end());
            twelve.insert(twelve.end(), y.begin(), y.end());
            std::sort(twelve.begin(), twelve.end());
            qlSextet sx, sy;
            std::copy(x.begin(), x.end(), sx.v);
            std::copy(y.begin(), y.end(), sy.v);
            const qlMiddleQuad q = qlcMergeSextetsMiddle(sx, sy);
            ASSERT_TRUE(std::equal(twelve.begin() + 4, twelve.begin() + 8, q.v)) << "sextets, spread " << spread;

            const auto c = sortedRandom<4>(rng, spread);
            const auto t = sortedRandom<3>(rng, spread);
            std::vector<int32_t> seven(c.begin(), c.end());
            seven.insert(seven.end(), t.begin(), t.end());
            std::sort(seven.begin(), seven.end());
            qlMiddleQuad qc;
            std::copy(c.begin(), c.end(), qc.v);
            ASSERT_EQ(qlcMedianOfSeven(qc, t.data()), seven[3]) << "seven, spread " << spread;
        }
    }
}

using MedianLine = void (*)(const int32_t*, const int32_t*, const int32_t*, int32_t, int32_t*);

// The line as a develop takes it (eight windows at a time where the processor allows) and its
// plain twin.
struct NamedLine {
    const char* name;
    MedianLine line;
};
const NamedLine kLines[] = {{"line", &qlcMedianLine3x5}, {"plain twin", &qlcMedianLine3x5Plain}};

TEST(P03MedianLine, EqualsTheSortedMedianOfEveryWindowForEveryLength)
{
    for (const NamedLine& road : kLines) {
        std::mt19937 rng(11);
        for (int32_t spread : {1, 2, 50, 1 << 20}) {
            // From 3, the run a one-column area gives: no window fits.
            for (int32_t n = 3; n <= 41; ++n) {
                for (int rep = 0; rep < 20; ++rep) {
                    const std::vector<int32_t> rows[3] = {randomRow(rng, n, spread), randomRow(rng, n, spread),
                                                          randomRow(rng, n, spread)};
                    std::vector<int32_t> out(size_t(n), 0x7777);
                    road.line(rows[0].data(), rows[1].data(), rows[2].data(), n, out.data());
                    for (int32_t j = 0; j < n; ++j) {
                        const bool edge = j < 2 || j >= n - 2;
                        const int32_t want = edge ? rows[1][size_t(j)] : sortedMedian(rows, j);
                        ASSERT_EQ(out[size_t(j)], want)
                            << road.name << ", n " << n << ", column " << j << ", spread " << spread;
                    }
                }
            }
        }
    }
}

TEST(P03MedianLine, WideLineEqualsItsPlainTwinOnLongLines)
{
    std::mt19937 rng(29);
    for (int32_t n : {5, 12, 13, 20, 21, 37, 38, 39, 40, 1000, 4093}) {
        const std::vector<int32_t> rows[3] = {randomRow(rng, n, 3000), randomRow(rng, n, 3000),
                                              randomRow(rng, n, 3000)};
        std::vector<int32_t> wide(size_t(n), 0x7777), plain(size_t(n), 0x7777);
        qlcMedianLine3x5(rows[0].data(), rows[1].data(), rows[2].data(), n, wide.data());
        qlcMedianLine3x5Plain(rows[0].data(), rows[1].data(), rows[2].data(), n, plain.data());
        ASSERT_EQ(wide, plain) << "n " << n;
    }
}

TEST(P03MedianLine, TiesOutliersAndRowOrder)
{
    // Eight copies of one value and seven of another: rank 8 holds the first.
    const std::vector<int32_t> a = {5, 5, 5, 5, 5}, b = {9, 9, 9, 5, 5}, c = {9, 9, 9, 9, 5};
    int32_t out[5];
    qlcMedianLine3x5(a.data(), b.data(), c.data(), 5, out);
    EXPECT_EQ(out[2], 5);
    qlcMedianLine3x5(c.data(), a.data(), b.data(), 5, out);
    EXPECT_EQ(out[2], 5) << "the rows' order does not matter";
    // A constant window with one outlier anywhere in it gives the constant.
    for (int at = 0; at < 15; ++at) {
        std::vector<int32_t> rows[3] = {std::vector<int32_t>(9, 40), std::vector<int32_t>(9, 40),
                                        std::vector<int32_t>(9, 40)};
        rows[at / 5][size_t(2 + at % 5)] = -100000;
        int32_t line[9];
        qlcMedianLine3x5(rows[0].data(), rows[1].data(), rows[2].data(), 9, line);
        for (int j = 2; j <= 6; ++j)
            EXPECT_EQ(line[j], 40) << "outlier at " << at << ", column " << j;
    }
}

// Rows that end right before a page no access is allowed to: a read past the last column faults.
class GuardedRows {
public:
    GuardedRows()
    {
        m_page = size_t(sysconf(_SC_PAGESIZE));
        for (auto*& p : m_base) {
            p = static_cast<uint8_t*>(mmap(nullptr, 2 * m_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
            mprotect(p + m_page, m_page, PROT_NONE);
        }
    }
    ~GuardedRows()
    {
        for (auto* p : m_base)
            munmap(p, 2 * m_page);
    }
    int32_t* row(int r, int32_t n) { return reinterpret_cast<int32_t*>(m_base[r] + m_page) - n; }

private:
    size_t m_page;
    uint8_t* m_base[4];
};

TEST(P03MedianLine, ReadsAndWritesNothingPastTheLastColumn)
{
    GuardedRows g;
    std::mt19937 rng(3);
    for (int32_t n : {3, 4, 5, 6, 7, 9, 10, 11, 64, 257}) {
        int32_t* rows[3];
        for (int r = 0; r < 3; ++r) {
            rows[r] = g.row(r, n);
            const std::vector<int32_t> v = randomRow(rng, n, 9);
            std::copy(v.begin(), v.end(), rows[r]);
        }
        for (const NamedLine& road : kLines) {
            road.line(rows[0], rows[1], rows[2], n, g.row(3, n));
            EXPECT_EQ(g.row(3, n)[n - 1], rows[1][n - 1]) << road.name << ", " << n;
        }
    }
}

}  // namespace
