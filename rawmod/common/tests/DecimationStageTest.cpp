// The decimation stage of the reduced pipeline: cache-complete at small scales, filling the
// R, G, B cache line by line at larger ones, by nearest sample or 2 x 2 means.
#include <gtest/gtest.h>

#include "stages/qlcCashImgProc.h"
#include "support/MosaicReference.h"
#include "support/RawFixtures.h"
#include "support/TestStages.h"

using namespace rawtest;

namespace {

// Keeps a raw object open for the length of a test. The stream is declared before raw, so it
// exists when the constructor body creates the object and is destroyed after the destructor body
// has disposed of it. Callers assert that status is 0 before they use raw.
struct Created {
    explicit Created(const TestProfile& p) : stream(rawFileOf(p).bytes)
    {
        status = qlCreateRawObject(p.profile, &readInfoWithLinkedParse, stream.stream, &raw);
    }
    ~Created() { qlDisposeRawObject(raw); }
    BytesStream stream;
    qlcRawInfo* raw = nullptr;
    int32_t status;
};

// Plane k of the pre-interpolation stand-in: small positive values.
int32_t pre(int k, int x, int y)
{
    // The step of 10 between planes makes a mixed-up plane show as a wrong value.
    return mosaicAt(x, y) + k * 10;
}

void checkScale(int32_t scale)
{
    const TestProfile& p = *smallProfile();
    Created c(p);
    ASSERT_EQ(c.status, 0);
    // The stage's layout at the working scale: area 8 ... 23 x 2 ... 9 of a 48 x 20 grid.
    const qlcImgLayout stageLayout = layoutOf(48, 20, 8, 23, 2, 9);
    const qlcImgLayout sensor = c.raw->info.sensor;
    FunctionStage input(44, sensor, [](int x, int y) { return pre(0, x, y); }, 4, 10);
    qlcPreMabikiProcs m("", stageLayout, 4, qlcPreMabikiProcs::WindowForScale(scale), scale);
    m.AddInput(&input);
    m.AttachRawInfo(c.raw);
    for (int line = 2; line <= 9; ++line) {
        // The first line goes through StartAt, the following ones through GetLine in rising order.
        ASSERT_EQ(line == 2 ? m.StartAt(line) : m.GetLine(line), 0) << line;
        const int y = m.MapLine(line);
        EXPECT_EQ(y, 4 + ((line - 2) * 4096 + scale / 2) / scale);
        const uint16_t* r = m.GetCashData0()->GetLine(0);
        const uint16_t* g = m.GetCashData1()->GetLine(0);
        const uint16_t* b = m.GetCashData3()->GetLine(0);
        for (int i = 8; i <= 23; ++i) {
            const int x = 16 + ((i - 8) * 4096 + scale / 2) / scale;
            int wr, wg, wb;
            // Green is the mean of planes 1 and 2. In the 2 x 2 case each plane's mean is
            // truncated before the two greens are joined, so the order of the divisions matters.
            if (scale > 2048) {
                wr = pre(0, x, y), wg = (pre(1, x, y) + pre(2, x, y)) / 2, wb = pre(3, x, y);
            } else {
                auto s4 = [&](int k) { return pre(k, x, y) + pre(k, x + 1, y) + pre(k, x, y + 1) + pre(k, x + 1, y + 1); };
                wr = s4(0) / 4, wg = (s4(1) / 4 + s4(2) / 4 + 1) / 2, wb = s4(3) / 4;
            }
            EXPECT_EQ(r[i], wr) << scale << " line " << line << " column " << i;
            EXPECT_EQ(g[i], wg) << scale << " line " << line << " column " << i;
            EXPECT_EQ(b[i], wb) << scale << " line " << line << " column " << i;
        }
    }
    EXPECT_FALSE(m.CacheComplete());
    EXPECT_NE(c.raw->cash->RG1G2B(), nullptr) << "the cache outlives the stage";
}

TEST(PreMabiki, HalfScaleAveragesTwoByTwoBlocks)
{
    checkScale(2048);
}

TEST(PreMabiki, LargerScalesTakeTheNearestSample)
{
    // 4096 / 3000 is no whole number, so the steps between samples vary between 1 and 2 and the
    // rounding of the mapping is tested.
    checkScale(3000);
}

TEST(PreMabiki, AtOneEighthItIsServedFromTheCacheAndAsksItsInputForNothing)
{
    const TestProfile& p = *smallProfile();
    Created c(p);
    ASSERT_EQ(c.status, 0);
    const qlcImgLayout eighth = c.raw->cash->EighthLayout();
    FunctionStage input(44, c.raw->info.sensor, mosaicAt, 4);
    qlcPreMabikiProcs m("", eighth, 4, qlcPreMabikiProcs::WindowForScale(512), 512);
    m.AddInput(&input);
    m.AttachRawInfo(c.raw);
    ASSERT_EQ(m.StartAt(eighth.top), 0);
    EXPECT_TRUE(m.CacheComplete());
    for (int line = eighth.top + 1; line <= eighth.bottom; ++line)
        ASSERT_EQ(m.GetLine(line), 0);
    EXPECT_EQ(input.computed, 0);
    // Comparing addresses shows that the stage hands out the raw object's own eighth-size plane
    // and not a copy; its current line has followed the requests to the bottom.
    EXPECT_EQ(m.GetCashData0(), &c.raw->cash->Eighth()->R());
    EXPECT_EQ(m.GetCashData0()->CurrentLine(), eighth.bottom);
}

TEST(PreMabiki, ACacheOfAnotherScaleOrASmallerAreaIsNotWrittenInto)
{
    const TestProfile& p = *smallProfile();
    Created c(p);
    ASSERT_EQ(c.status, 0);
    const qlcImgLayout stageLayout = layoutOf(48, 20, 8, 23, 2, 9);
    // The first cache has the right scale but ends at column 12, the second has the right area but
    // scale 3000. StartAt must replace both with one of scale 2048 reaching column 23.
    for (auto [scale, area] : {std::pair{2048, layoutOf(48, 20, 8, 12, 2, 9)}, std::pair{3000, stageLayout}}) {
        c.raw->cash->SetRG1G2B(std::make_unique<qlcRG1G2B_DataCash>(scale, area));
        FunctionStage input(44, c.raw->info.sensor, mosaicAt, 4);
        qlcPreMabikiProcs m("", stageLayout, 4, 3, 2048);
        m.AddInput(&input);
        m.AttachRawInfo(c.raw);
        ASSERT_EQ(m.StartAt(2), 0);
        EXPECT_EQ(c.raw->cash->RG1G2B()->R().Scale(), 2048);
        EXPECT_EQ(c.raw->cash->RG1G2B()->R().Layout().right, 23);
    }
}

TEST(PreMabiki, RefusesWithoutItsPreInterpolationInput)
{
    const TestProfile& p = *smallProfile();
    Created c(p);
    ASSERT_EQ(c.status, 0);
    // The other tests' input has kind 44; a stage of kind 30 must not be taken for it.
    FunctionStage notPre(30, c.raw->info.sensor, mosaicAt);
    qlcPreMabikiProcs m("", layoutOf(48, 20, 8, 23, 2, 9), 4, 3, 2048);
    m.AddInput(&notPre);
    m.AttachRawInfo(c.raw);
    EXPECT_EQ(m.StartAt(2), 96);
}

}  // namespace
