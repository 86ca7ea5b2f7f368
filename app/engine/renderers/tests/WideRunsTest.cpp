// The runs of a row drawn several pixels at a time write the bytes the plain runs write,
// whatever the positions (inside, on the edges, outside, not numbers; scattered, or
// marching along the source as a panorama row does, across its rows and up to its edges),
// the fade or the ramp (a row's own, or its limits shared with the rows before), the target
// (empty or written pixels) and the source (a DIB of its own or one seen through a pick),
// and find where a run leaves the source where the plain search does.
#include "renderers/CRenderDib.h"
#include "renderers/InteriorRow.h"
#include "renderers/RunReach.h"
#include "renderers/SeamRow.h"
#include "renderers/PixelBlend.h"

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
// below zero, far out, at the ends of the 32-bit range, and not numbers.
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
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              // Either side of the ends of the 32-bit range.
                              2147483647.5,
                              2147483648.0,
                              -2147483648.5,
                              -2147483649.0};
    std::uniform_real_distribution<double> inside(-2.0, extent + 1.0);
    if (random() % 5 == 0)
        return special[random() % (sizeof special / sizeof special[0])];
    return inside(random);
}

// Positions of a run that marches along the source as a panorama row does: from a random
// start near or on the source, a step across of about a pixel (below, at and above one,
// so that neighbouring pixels share, follow or skip source columns) and a slope down or
// up (none, crossing a source row now and then, or at every pixel), with now and then a
// position of any kind in between.
void MarchingRun(std::mt19937& random, int n, double* cx, double* cy)
{
    const double steps[] = {0.75, 1.0, 1.02, 1.3, 2.6};
    const double slopes[] = {0.0, 0.0, 0.05, -0.2, 0.45, -1.1};
    std::uniform_real_distribution<double> x0(-1.5, kW - 3.0), y0(-0.5, kH - 1.2);
    const double step = steps[random() % (sizeof steps / sizeof steps[0])];
    const double slope = slopes[random() % (sizeof slopes / sizeof slopes[0])];
    const double x = x0(random), y = y0(random);
    for (int i = 0; i < n; ++i) {
        cx[i] = x + step * i;
        cy[i] = y + slope * i;
        if (random() % 40 == 0) {
            cx[i] = Position(random, kW);
            cy[i] = Position(random, kH);
        }
    }
}

// A trial run's positions: scattered (Position) in odd trials, marching in even ones.
void TrialPositions(std::mt19937& random, int trial, int n, double* cx, double* cy)
{
    if (trial % 2 == 0) {
        MarchingRun(random, n, cx, cy);
        return;
    }
    for (int i = 0; i < n; ++i) {
        cx[i] = Position(random, kW);
        cy[i] = Position(random, kH);
    }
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
        InteriorRow row{};
        int pos = 0, nearLimit = 0, farLimit = 0;
        for (int trial = 0; trial < 600; ++trial) {
            SCOPED_TRACE(testing::Message() << (picked ? "picked " : "") << "trial " << trial);
            const int n = 1 + int(random() % 45);
            if (trial == 0 || random() % 2 == 0) {
                pos = int(random() % 200) - 100;
                const double ratios[] = {0.0, 37.5, 100.0, 150.0};
                row = InteriorRow{&source.view, table.data(), &values, random() % 4 != 0,
                                  ratios[random() % 4], int(random() % 7)};
                // The fade's limits around the run, its length zero now and then.
                nearLimit = pos + int(random() % 30) - 15;
                farLimit = random() % 6 == 0 ? nearLimit + 2 * row.band
                                             : nearLimit + int(random() % 60);
            } else {
                // The next row of the same photo, with the same limits, starting a little
                // earlier or later, or far off; now and then another photo's, whose fade
                // differs in its ratio alone.
                pos += random() % 4 == 0 ? int(random() % 400) - 200 : int(random() % 21) - 10;
                if (random() % 4 == 0)
                    row.ratio = row.ratio == 37.5 ? 100.0 : 37.5;
            }
            std::vector<double> cx(static_cast<size_t>(n)), cy(static_cast<size_t>(n));
            TrialPositions(random, trial, n, cx.data(), cy.data());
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
            if (trial % 2 == 0) {
                MarchingRun(random, n, cx.data(), cy.data());
            } else {
                for (int i = 0; i < n; ++i) {
                    const bool outside = random() % 24 == 0;
                    cx[size_t(i)] = outside ? Position(random, kW) : inX(random);
                    cy[size_t(i)] = outside ? Position(random, kH) : inY(random);
                }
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

// The wide search reads four positions at a time: the first outside is tried in every
// lane, at the run's end and past the last group of four.
TEST(WideRuns, TheFirstPositionOutsideIsThePlainSearchs)
{
    std::mt19937 random(41);
    for (bool picked : {false, true}) {
        SourceView source(random, picked);
        for (int trial = 0; trial < 400; ++trial) {
            SCOPED_TRACE(testing::Message() << (picked ? "picked " : "") << "trial " << trial);
            const int n = int(random() % 46);
            std::vector<double> cx(size_t(n) + 1), cy(size_t(n) + 1);
            TrialPositions(random, trial, n, cx.data(), cy.data());
            const int plain = FirstPositionOutsidePlain(source.view, cx.data(), cy.data(), n);
            EXPECT_EQ(FirstPositionOutside(source.view, cx.data(), cy.data(), n), plain);
            // The plain search itself, against SampleSource.
            SourceSample s;
            for (int i = 0; i < plain; ++i)
                ASSERT_TRUE(SampleSource(source.view, cx[size_t(i)], cy[size_t(i)], &s));
            if (plain < n) {
                EXPECT_FALSE(SampleSource(source.view, cx[size_t(plain)], cy[size_t(plain)], &s));
            }
        }
    }
}

}  // namespace
