// The runs of a row drawn several pixels at a time write the bytes the plain runs write,
// whatever the positions (inside, on the edges, outside, not numbers), the fade or the
// ramp, the target (empty or written pixels) and the source (a DIB of its own or one
// seen through a pick).
#include "renderers/InteriorRow.h"
#include "renderers/SeamRow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "DibHeader.h"
#include "GlobalMemory.h"
#include "dib/CDib.h"
#include "dib/DibRows.h"

namespace {

constexpr int kW = 41, kH = 23;  // rows of 123 bytes and a byte of padding

struct SourceView {
    CDib dib;
    DibPick pick;
    DibView view;

    SourceView(std::mt19937& random, bool picked)
    {
        const CSize size = picked ? CSize(kW + 3, kH + 2) : CSize(kW, kH);
        EXPECT_TRUE(dib.Create(size, 24));
        DibRows rows = LockDibRows(dib);
        for (int y = 0; y < rows.height; ++y)
            for (int x = 0; x < 3 * rows.width; ++x)
                rows.Row(y)[x] = static_cast<unsigned char>(random());
        if (picked) {
            EXPECT_TRUE(SinglePixelPick(size, CSize(kW, kH), &pick));
        }
        const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib.m_hDib));
        const size_t stride = (size_t(size.cx) * 3 + 3) / 4 * 4;
        const unsigned char* bits = reinterpret_cast<const unsigned char*>(header + 1);
        EXPECT_TRUE(view.Open(bits + stride * size_t(size.cy - 1), stride, size.cx, size.cy,
                              picked ? &pick : nullptr));
    }
};

// Positions of every kind: well inside, on and just past the last sampled pixel, just
// below zero, far out, and not numbers.
double Position(std::mt19937& random, int extent)
{
    const double special[] = {0.0,
                              -0.0,
                              -0.25,
                              -1.0,
                              double(extent - 2),
                              extent - 1.5,
                              double(extent - 1),
                              double(extent),
                              3e9,
                              -3e9,
                              std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity()};
    std::uniform_real_distribution<double> inside(-2.0, extent + 1.0);
    if (random() % 5 == 0)
        return special[random() % (sizeof special / sizeof special[0])];
    return inside(random);
}

// A colour table of random entries, 256 to a channel.
std::vector<unsigned char> RandomTable(std::mt19937& random)
{
    std::vector<unsigned char> table(3 * 256);
    for (unsigned char& t : table)
        t = static_cast<unsigned char>(random());
    return table;
}

// A target row of written pixels and, now and then, empty ones (byte 0 is 255).
std::vector<unsigned char> TargetRow(std::mt19937& random, int n)
{
    std::vector<unsigned char> row(3 * size_t(n));
    for (unsigned char& b : row)
        b = static_cast<unsigned char>(random());
    for (size_t i = 0; i < row.size(); i += 3)
        if (random() % 3 == 0)
            row[i] = 255;
    return row;
}

TEST(WideRuns, TheInteriorRunFourAtATimeWritesThePlainRunsBytes)
{
    std::mt19937 random(17);
    for (bool picked : {false, true}) {
        SourceView source(random, picked);
        const std::vector<unsigned char> table = RandomTable(random);
        const TableValues values(table.data());
        for (int trial = 0; trial < 400; ++trial) {
            SCOPED_TRACE(testing::Message() << (picked ? "picked " : "") << "trial " << trial);
            const int n = 1 + int(random() % 45);
            const int pos = int(random() % 200) - 100;
            const double ratios[] = {0.0, 37.5, 100.0, 150.0};
            const InteriorRow row{&source.view, table.data(), &values, random() % 4 != 0,
                                  ratios[random() % 4], int(random() % 7)};
            // The fade's limits around the run, its length zero now and then.
            const int nearLimit = pos + int(random() % 30) - 15;
            const int farLimit =
                random() % 6 == 0 ? nearLimit + 2 * row.band : nearLimit + int(random() % 60);
            std::vector<double> cx(static_cast<size_t>(n)), cy(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) {
                cx[size_t(i)] = Position(random, kW);
                cy[size_t(i)] = Position(random, kH);
            }
            std::vector<unsigned char> plain = TargetRow(random, n);
            std::vector<unsigned char> wide = plain;
            EXPECT_EQ(DrawInteriorRowPlain(row, nearLimit, farLimit, pos, pos + n, cx.data(),
                                           cy.data(), plain.data()),
                      pos + n);
            EXPECT_EQ(DrawInteriorRow(row, nearLimit, farLimit, pos, pos + n, cx.data(),
                                      cy.data(), wide.data()),
                      pos + n);
            ASSERT_EQ(wide, plain);
        }
    }
}

// The seam run stops at its first pixel outside the source: most runs here have one
// somewhere, so the wide run's stop is tried in every lane.
TEST(WideRuns, TheSeamRunFourAtATimeWritesThePlainRunsBytesAndStopsWhereItStops)
{
    std::mt19937 random(29);
    for (bool picked : {false, true}) {
        SourceView source(random, picked);
        const std::vector<unsigned char> table = RandomTable(random);
        for (int trial = 0; trial < 400; ++trial) {
            SCOPED_TRACE(testing::Message() << (picked ? "picked " : "") << "trial " << trial);
            const int n = 1 + int(random() % 45);
            const int pos = int(random() % 200) - 100;
            const SeamRow row{&source.view, table.data(), random() % 4 != 0, int(random() % 9)};
            const int nearLimit = pos + int(random() % 40) - 10;
            std::vector<double> cx(static_cast<size_t>(n)), cy(static_cast<size_t>(n));
            std::uniform_real_distribution<double> inX(0.0, kW - 1.0), inY(0.0, kH - 1.0);
            for (int i = 0; i < n; ++i) {
                const bool outside = random() % 24 == 0;
                cx[size_t(i)] = outside ? Position(random, kW) : inX(random);
                cy[size_t(i)] = outside ? Position(random, kH) : inY(random);
            }
            std::vector<unsigned char> plain = TargetRow(random, n);
            std::vector<unsigned char> wide = plain;
            const int plainStop = DrawSeamRowPlain(row, nearLimit, pos, pos + n, cx.data(),
                                                   cy.data(), plain.data());
            const int wideStop =
                DrawSeamRow(row, nearLimit, pos, pos + n, cx.data(), cy.data(), wide.data());
            EXPECT_EQ(wideStop, plainStop);
            ASSERT_EQ(wide, plain);
        }
    }
}

}  // namespace
