// The develop export end to end: the framework's stages on a decoded fixture file, the colour
// stages and the white-balance library stood in for, lines and progress into a client stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "memory/qlHandleMemory.h"
#include "module/qlRawModule.h"
#include "support/CaptureStream.h"
#include "support/DevelopRecord.h"
#include "support/RawFixtures.h"
#include "support/StandInColourStages.h"
#include "support/DevelopScene.h"

using namespace rawtest;

namespace {

// A raw object on the file of a profile, with everything it was created from kept alongside it.
// The destructor's body runs before the members are destroyed, so the object is disposed of while
// its stream and profile still exist. Tests check status before they use raw.
struct Created {
    explicit Created(const TestProfile& p) : profile(withStandIns(p)), stream(rawFileOf(p).bytes)
    {
        status = qlCreateRawObject(profile->profile, &readInfoWithLinkedParse, stream.stream, &raw);
    }
    ~Created() { qlDisposeRawObject(raw); }
    std::shared_ptr<TestProfile> profile;
    BytesStream stream;
    qlcRawInfo* raw = nullptr;
    int32_t status;
};

// Parameters that bring their own white balance, so a develop with them does not ask the library
// to compute one. The four gains are equal and 1024 stands for one, which leaves the colours
// unshifted.
qlcDevelopParams givenGains()
{
    qlcDevelopParams p{};
    p.valuesGiven = 1;
    p.wbGiven = 1;
    for (int32_t& g : p.wbGains)
        g = 1024;
    p.chromaMedian = 1;
    return p;
}

// The bilinear red of the mosaic at 4 x the sample: what the full path's first colour plane holds.
int32_t bilinearRed(const qltest::SensorPlane& m, int x, int y)
{
    const auto at = [&](int cx, int cy) { return int32_t(m.at(cx, cy)); };
    // Red sits on the even rows and even columns of the sensor. Coordinates are those of the whole
    // sensor plane and not of the active area, as the parity depends on them.
    const bool evenRow = y % 2 == 0, evenColumn = x % 2 == 0;
    if (evenRow && evenColumn)
        return 4 * at(x, y);
    // Two neighbours count double and four count once, so the sum has the scale 4 in each case and
    // nothing is rounded: 10 on the left and 14 on the right give 48, which is 4 x 12.
    if (evenRow)
        return 2 * (at(x - 1, y) + at(x + 1, y));
    if (evenColumn)
        return 2 * (at(x, y - 1) + at(x, y + 1));
    // A site odd in both directions has red only at its four corners. There is no bounds check, so
    // the caller has to stay one pixel inside the plane.
    return at(x - 1, y - 1) + at(x + 1, y - 1) + at(x - 1, y + 1) + at(x + 1, y + 1);
}

TEST(DevelopDriver, AFullSizeDevelopWritesTheActiveAreaLineByLine)
{
    const TestProfile& p = *smallProfile();
    const qltest::SensorPlane& mosaic = rawFileOf(p).plane;
    const qlcImgLayout& s = p.profile.sensor;
    const int width = s.right - s.left + 1, height = s.bottom - s.top + 1;
    // Of the three kinds only 7 gives two bytes a sample; 0x87 must come out as bytes, just like
    // 4.
    for (uint8_t kind : {uint8_t(4), uint8_t(0x87), uint8_t(7)}) {
        // A new object for each kind, so each develop decodes for itself and finds nothing
        // prepared by the one before.
        Created o(p);
        ASSERT_EQ(o.status, 0);
        CaptureStream out;
        qlcDevelopParams params = givenGains();
        ASSERT_EQ(rawtest::develop(o.raw, 2, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, kind, &params, out.stream()), 0);
        const int sampleBytes = kind == 7 ? 2 : 1;
        ASSERT_EQ(out.writeSizes.size(), size_t(height)) << "one write a line";
        EXPECT_EQ(out.writeSizes[0], uint32_t(width * 3 * sampleBytes));
        EXPECT_EQ(out.opens, 1);
        EXPECT_EQ(out.closes, 1);
        // The active area's red, away from the processing layout's edges.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3 * size_t(sampleBytes);
                const int32_t red4 = bilinearRed(mosaic, s.left + x, s.top + y);
                // 16-bit samples are written low byte first, whatever the byte order of the
                // machine.
                const int32_t got = sampleBytes == 1 ? out.bytes[at] : out.bytes[at] | (out.bytes[at + 1] << 8);
                ASSERT_EQ(got, sampleBytes == 1 ? standInByte(red4) : standInWord(red4))
                    << "kind " << int(kind) << " pixel " << x << ", " << y;
            }
        EXPECT_EQ(o.raw->completed, 0) << "the end of the develop records it and clears the flag";
        EXPECT_EQ(o.raw->lastMode, 2);
        EXPECT_EQ(o.raw->output, nullptr);
        EXPECT_EQ(o.raw->prepared, 1) << "mode 2 keeps the decoded plane";
    }
}

TEST(DevelopDriver, AWholeDevelopReportsEveryPercentOfItsLinesOnce)
{
    const TestProfile& p = *ec140Profile();
    Created o(p);
    ASSERT_EQ(o.status, 0);
    CaptureStream out(QLL_PROGRESS_EVERY_STEP, false);
    qlcDevelopParams params = givenGains();
    // Mode 0 takes no notice of the scale 1024 in the request: the counts below are those of the
    // full 3072 x 2304 image, whereas mode 2 makes 768 x 576 of the same request.
    ASSERT_EQ(rawtest::develop(o.raw, 0, qlcDevelopRequest{2, 0, 0, 0, 0, 1024}, 4, &params, out.stream()), 0);
    // 3 at the set-up; the decode of 45 full slabs reports 5, 6 and 7 (twenty, twenty and five
    // times); 5 when prepared; then the lines 7 ... 99 once each; 100 at the end.
    std::vector<uint16_t> want = {3};
    want.insert(want.end(), 20, 5);
    want.insert(want.end(), 20, 6);
    want.insert(want.end(), 5, 7);
    // The reports do not only rise: the decode ends on 7, and the prepared step then goes back to
    // 5 before the lines start at 7.
    want.push_back(5);
    // 2304 lines share these 93 values, about 25 lines to each, so a value must be reported when
    // it changes and not for each line.
    for (uint16_t v = 7; v <= 99; ++v)
        want.push_back(v);
    want.push_back(100);
    EXPECT_EQ(out.reports, want);
    EXPECT_EQ(out.writeSizes.size(), 2304u);
    EXPECT_EQ(out.bytesWritten, 3072ull * 2304 * 3);
    EXPECT_EQ(o.raw->prepared, 0) << "mode 0 releases the caches";
    EXPECT_EQ(o.raw->cash->DecodedPlane(), nullptr);
}

TEST(DevelopDriver, TheProgressModeDecidesWhichReportsAreMade)
{
    const TestProfile& p = *smallProfile();
    // With no progress wanted nothing is reported, not even the end; mode 0 reports the end alone.
    for (auto [mode, want] : {std::pair{uint16_t(QLL_PROGRESS_NONE), std::vector<uint16_t>{}},
                              std::pair{uint16_t(0), std::vector<uint16_t>{100}}}) {
        Created o(p);
        CaptureStream out(mode);
        qlcDevelopParams params = givenGains();
        ASSERT_EQ(rawtest::develop(o.raw, 2, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 4, &params, out.stream()), 0);
        EXPECT_EQ(out.reports, want) << mode;
    }
}

TEST(DevelopDriver, ModeSevenOnlyComputesTheWhiteBalance)
{
    const ExpectRefusals refusals;  // the test checks the status of each develop it makes
    const TestProfile& p = *smallProfile();
    Created o(p);
    ASSERT_EQ(o.status, 0);
    // The counts run on through the whole test program, so a copy is taken here and only the
    // differences are checked.
    const WhiteBalanceCalls before = whiteBalanceCalls();
    // The gains are left ungiven, which is what makes this develop compute them.
    qlcDevelopParams params{};
    params.valuesGiven = 1;
    params.chromaMedian = 1;
    // Mode 7 writes no picture and so does without an output stream.
    ASSERT_EQ(rawtest::develop(o.raw, 7, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 4, &params, nullptr), 0);
    // The unary plus makes a temporary copy of the field, and the reference parameters of
    // EXPECT_EQ bind to that instead of to the field itself.
    EXPECT_EQ(+params.wbGiven, 1) << "the result is written back";
    EXPECT_EQ(+params.wbGains[0], 1024);
    EXPECT_EQ(+params.wbGains[3], 1024);
    EXPECT_EQ(whiteBalanceCalls().evaluated, before.evaluated + 1);
    EXPECT_EQ(o.raw->wbResult[0], 1024 >> 4) << "the colour result the colour stages read";
    EXPECT_EQ(o.raw->prepared, 1);
    // A second develop of the prepared object measures nothing again.
    ASSERT_EQ(rawtest::develop(o.raw, 7, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 4, &params, nullptr), 0);
    EXPECT_EQ(whiteBalanceCalls().measured, before.measured + 1);
    EXPECT_EQ(whiteBalanceCalls().evaluated, before.evaluated + 1) << "the gains came back as given";
    // A mode that writes a picture can't run without a stream and is refused with a status of its
    // own.
    EXPECT_EQ(rawtest::develop(o.raw, 0, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 4, &params, nullptr), 98);
}

// The thumbnail of the 1/8 cache computed straight from the mosaic: 8 x 8 block sums by site,
// then the 3 x 3 means around the sampled positions.
std::vector<uint8_t> expectedThumbnail(const TestProfile& p)
{
    const qltest::SensorPlane& m = rawFileOf(p).plane;
    const qlcImgLayout& s = p.profile.sensor;
    // The size at scale 512 of 4096, rounded to the nearest: 3072 x 2304 gives 384 x 288.
    const int outW = ((s.right - s.left + 1) * 512 + 2048) / 4096, outH = ((s.bottom - s.top + 1) * 512 + 2048) / 4096;
    std::vector<uint8_t> reduced(size_t(outW) * outH * 3);
    for (int i = 0; i < outH; ++i)
        for (int j = 0; j < outW; ++j) {
            // The clamp keeps the last block of 8 rows inside the active area, as its bottom row
            // is inclusive. With 288 rows the last block starts at top + 2296, which is bottom - 7
            // already.
            const int row = std::clamp(s.top + 8 * i, int(s.top), s.bottom - 7), column = s.left + 8 * j;
            int32_t sum[3] = {};
            for (int y = row; y < row + 8; ++y)
                for (int x = column; x < column + 8; ++x)
                    sum[y % 2 == 0 && x % 2 == 0 ? 0 : y % 2 == 1 && x % 2 == 1 ? 2 : 1] += m.at(x, y);
            // A block of 64 sites has 16 red, 32 green and 16 blue ones. Shifting by 2, 3 and 2
            // leaves four times the mean of each colour, the same scale as in bilinearRed.
            const int32_t rgb[3] = {sum[0] >> 2, sum[1] >> 3, sum[2] >> 2};
            for (int c = 0; c < 3; ++c)
                reduced[(size_t(i) * outW + j) * 3 + c] = uint8_t(standInByte(rgb[c]));
        }
    std::vector<uint8_t> thumb(160 * 120 * 3);
    // The step is in 1/256 of a reduced pixel: 384 x 256 / 160 = 614. It is taken from the width
    // and used for both directions, so the picture keeps its proportions.
    const int step = outW * 256 / 160;
    for (int y = 0; y < 120; ++y) {
        // The centre has to stay one pixel away from the border for the 3 x 3 window to fit. Row 0
        // moves to 1, and the last one is 119 x 614 / 256 = 285, below the limit of 286.
        int row = std::max(y * step / 256, 1);
        if (row >= outH - 1)
            row = outH - 2;
        for (int x = 0; x < 160; ++x) {
            int column = std::max(x * step / 256, 1);
            if (column >= outW - 1)
                column = outW - 2;
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        sum += reduced[(size_t(row + dy) * outW + column + dx) * 3 + c];
                // The mean is taken over finished output bytes, after the colour step, and is
                // rounded down.
                thumb[(size_t(y) * 160 + x) * 3 + c] = uint8_t(sum / 9);
            }
        }
    }
    return thumb;
}

TEST(DevelopDriver, TheThumbnailModesWriteOneHundredSixtyByOneHundredTwenty)
{
    const ExpectRefusals refusals;  // the test checks the status of each develop it makes
    const TestProfile& p = *ec140Profile();
    const std::vector<uint8_t> want = expectedThumbnail(p);
    for (uint32_t mode : {1u, 3u}) {
        Created o(p);
        ASSERT_EQ(o.status, 0);
        CaptureStream out;
        qlcDevelopParams params = givenGains();
        ASSERT_EQ(rawtest::develop(o.raw, mode, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 4, &params, out.stream()), 0);
        EXPECT_EQ(out.writeSizes, std::vector<uint32_t>(120, 480)) << mode;
        EXPECT_EQ(out.bytes, want) << mode;
        EXPECT_EQ(o.raw->cash->DecodedPlane(), nullptr) << "released at the end";
        // The refusal is tried on the object just used, whose caches are gone, and it must come
        // before the first line is written.
        CaptureStream wide;
        EXPECT_EQ(rawtest::develop(o.raw, mode, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 7, &params, wide.stream()),
                  96)
            << "16-bit output cannot be made into the 3-byte thumbnail";
        EXPECT_TRUE(wide.writeSizes.empty());
    }
}

TEST(DevelopDriver, ARectangleAtHalfScaleIsCutFromTheHalfSizeGrid)
{
    const ExpectRefusals refusals;  // the test checks the status of each develop it makes
    const TestProfile& p = *ec140Profile();
    Created o(p);
    ASSERT_EQ(o.status, 0);
    struct Case {
        int32_t left, right;
        int16_t crop;
    };
    // The edges of a rectangle are inclusive and count in pixels of the scaled image: 0 to 99 and
    // 10 to 109 are both 100 pixels, 300 bytes a line, and 0 to 49 are 50 lines. Only the start
    // decides the crop flag.
    for (const Case c : {Case{0, 99, 0}, Case{10, 109, 1}}) {
        CaptureStream out;
        qlcDevelopParams params = givenGains();
        ASSERT_EQ(rawtest::develop(o.raw, 2, qlcDevelopRequest{2, c.left, c.right, 0, 49, 2048}, 4, &params,
                                     out.stream()),
                  0);
        EXPECT_EQ(out.writeSizes, std::vector<uint32_t>(50, 300)) << c.left;
        EXPECT_EQ(o.raw->crop, c.crop) << c.left;
    }
    CaptureStream out;
    qlcDevelopParams params = givenGains();
    // At half scale the image is 1536 pixels wide, so its last column is 1535 and a right edge of
    // 2000 must be refused.
    EXPECT_EQ(rawtest::develop(o.raw, 2, qlcDevelopRequest{2, 0, 2000, 0, 49, 2048}, 4, &params, out.stream()), 96)
        << "a rectangle beyond the half-size image";
    EXPECT_TRUE(out.writeSizes.empty());
}

TEST(DevelopDriver, ACancelledDevelopStillEndsTheDevelop)
{
    const ExpectRefusals refusals;  // the test checks the status of each develop it makes
    const TestProfile& p = *smallProfile();
    struct Case {
        uint32_t mode;
        uint16_t cancelAt;
        bool keepsPlane;
    };
    // The cancel comes at different stages: 3 is the set-up, 5 the decode, 40 the middle of the
    // lines and 100 the very last report, which still turns the finished develop into a cancelled
    // one. Only mode 2 keeps the decoded plane, just as it does after a success.
    for (const Case c : {Case{1, 3, false}, Case{1, 5, false}, Case{3, 100, false}, Case{2, 5, true}, Case{2, 40, true}}) {
        Created o(p);
        ASSERT_EQ(o.status, 0);
        // Counted after the object is made, so that its own blocks are part of the base and only
        // what the develop leaves behind shows up.
        const uint32_t liveBefore = qlMemTestLiveBlocks();
        CaptureStream out;
        out.cancelAt = c.cancelAt;
        qlcDevelopParams params = givenGains();
        EXPECT_EQ(rawtest::develop(o.raw, c.mode, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 4, &params, out.stream()),
                  1002)
            << c.mode << " at " << c.cancelAt;
        // These three belong to a single develop and must be cleared on the way out of a cancelled
        // one too, so that the next develop does not meet them.
        EXPECT_EQ(o.raw->output, nullptr);
        EXPECT_EQ(o.raw->parameterBody, nullptr);
        EXPECT_EQ(o.raw->request, nullptr);
        EXPECT_EQ(o.raw->cash->DecodedPlane() != nullptr, c.keepsPlane) << c.mode << " at " << c.cancelAt;
        if (!c.keepsPlane) {
            EXPECT_EQ(qlMemTestLiveBlocks(), liveBefore) << "stages, rings and caches are all gone";
        }
    }
}

TEST(DevelopDriver, AFailingWriteEndsTheDevelopWithItsStatusAndLeavesNothingBehind)
{
    const ExpectRefusals refusals;  // the test checks the status of each develop it makes
    const TestProfile& p = *smallProfile();
    for (uint32_t mode : {1u, 3u, 2u}) {
        Created o(p);
        ASSERT_EQ(o.status, 0);
        // The caches are emptied before counting, so the base holds the bare object alone.
        o.raw->cash->Release();
        const uint32_t liveBefore = qlMemTestLiveBlocks();
        CaptureStream out;
        out.failWrite = 5;
        qlcDevelopParams params = givenGains();
        // The status of the write comes back as it is, not replaced by a general refusal like 96.
        EXPECT_EQ(rawtest::develop(o.raw, mode, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 4, &params, out.stream()),
                  0x30000 - 34);
        EXPECT_EQ(out.closes, 0) << "the caller disposes of a failed stream";
        // Mode 2 is left out of the count, because it keeps its caches for the next develop.
        if (mode != 2) {
            EXPECT_EQ(qlMemTestLiveBlocks(), liveBefore) << mode;
        }
    }
}

TEST(DevelopDriver, WithoutColourStagesOrAWhiteBalanceLibraryTheModuleSaysSo)
{
    const ExpectRefusals refusals;  // the test checks the status of each develop it makes
    // A copy, because this test changes the profile and smallProfile is shared with the other
    // tests.
    TestProfile p = *smallProfile();
    // Set again from p itself, since the copy carried over the value held by the original.
    p.profile.fixedValues = p.fixedValues;
    p.profile.whiteBalance = nullptr;
    p.name += " without a shooting code";
    p.desc.shootingCode = 0;
    BytesStream file(rawFileOf(p).bytes);
    qlcRawInfo* raw = nullptr;
    // Created is not used here: it passes the profile through withStandIns, and this test needs
    // the profile without what that adds. The object therefore has to be disposed of by hand at
    // the end.
    ASSERT_EQ(qlCreateRawObject(p.profile, &readInfoWithLinkedParse, file.stream, &raw), 0);
    CaptureStream out;
    qlcDevelopParams computed{};
    EXPECT_EQ(rawtest::develop(raw, 2, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 4, &computed, out.stream()), 7)
        << "no library to compute the white balance";
    EXPECT_EQ(raw->prepared, 1) << "the plane was decoded all the same";
    qlcDevelopParams given = givenGains();
    // Given gains take the develop past the missing library, so it gets as far as the next
    // refusal.
    EXPECT_EQ(rawtest::develop(raw, 2, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 4, &given, out.stream()), 96)
        << "at full size a file without a shooting code has no sharpness amount";
    // The two refused develops share this stream, and neither may have written a line to it.
    EXPECT_TRUE(out.writeSizes.empty());
    qlDisposeRawObject(raw);
}

}  // namespace

namespace {

TEST(DevelopDriver, AFilteredScaleIsDevelopedFromTheReadyCache)
{
    const TestProfile& p = *ec140Profile();
    Created o(p);
    ASSERT_EQ(o.status, 0);
    CaptureStream out;
    qlcDevelopParams params = givenGains();
    ASSERT_EQ(rawtest::develop(o.raw, 2, qlcDevelopRequest{2, 0, 0, 0, 0, 1024}, 4, &params, out.stream()), 0);
    // Scale 1024 of 4096 is a quarter: 3072 x 2304 becomes 768 x 576.
    const int width = 768, height = 576;
    ASSERT_EQ(out.writeSizes, std::vector<uint32_t>(height, width * 3));
    qlcRG1G2B_DataCash* cache = o.raw->cash->RG1G2B();
    ASSERT_NE(cache, nullptr) << "mode 2 keeps the cache for the next develop";
    EXPECT_EQ(cache->complete, 1);
    qlcPlaneCash* planes[3] = {&cache->R(), &cache->G(), &cache->B()};
    for (int y = 0; y < height; ++y)
        for (int c = 0; c < 3; ++c) {
            planes[c]->SetLine(6 + y);
            const uint16_t* line = planes[c]->GetLine(0);
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(out.bytes[(size_t(y) * width + x) * 3 + c], standInByte(line[16 + x]))
                    << "pixel " << x << ", " << y << " channel " << c;
        }
}

// Memory is limited to twice the decoded plane, less than the developed image itself: the lines
// stream through rings of a few lines each, so the develop still completes; below what the plane
// needs it fails cleanly and keeps nothing.
TEST(DevelopDriver, ADevelopUnderATightMemoryLimitStillCompletes)
{
    const ExpectRefusals refusals;  // the test checks the status of each develop it makes
    const TestProfile& p = *ec140Profile();
    // 3160 x 2364 samples of two bytes are 14940480 bytes. Twice that, 29880960, is still less
    // than the 42467328 bytes of the 16-bit image.
    const uint64_t planeBytes = uint64_t(3160) * (2344 + 20) * 2;
    struct Case {
        uint64_t limit;
        int32_t status;
    };
    for (const Case c : {Case{2 * planeBytes, 0}, Case{planeBytes / 2, 3}}) {
        Created o(p);
        ASSERT_EQ(o.status, 0);
        const uint32_t live = qlMemTestLiveBlocks();
        CaptureStream out(QLL_PROGRESS_NONE, false);
        qlcDevelopParams params = givenGains();
        // The peak is reset after the object is made and before the limit is set, so that it
        // measures this develop.
        qlMemTestResetPeak();
        qlMemTestLimitLiveBytes(c.limit);
        const int32_t status =
            rawtest::develop(o.raw, 0, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 7, &params, out.stream());
        // The limit is lifted before anything is asserted: a failing ASSERT leaves the test at
        // once, and the limit would then stay on for the tests that follow.
        qlMemTestLimitLiveBytes(0);
        ASSERT_EQ(status, c.status) << c.limit;
        EXPECT_LE(qlMemTestPeakLiveBytes(), c.limit);
        EXPECT_EQ(qlMemTestLiveBlocks(), live) << "mode 0 keeps nothing";
        if (c.status == 0) {
            EXPECT_EQ(out.bytesWritten, 3072ull * 2304 * 6);
            // More bytes went out than could be in memory at once, so the image can't have been
            // held whole.
            EXPECT_GT(out.bytesWritten, c.limit);
        }
    }
}

}  // namespace

namespace {

TEST(DevelopDriver, AfterASpillTheNextDevelopReadsTheSpilledPlaneBack)
{
    const TestProfile& p = *smallProfile();
    Created o(p);
    ASSERT_EQ(o.status, 0);
    CaptureStream first;
    qlcDevelopParams params = givenGains();
    ASSERT_EQ(rawtest::develop(o.raw, 2, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 4, &params, first.stream()), 0);
    // Read after the first develop, so that the second must add nothing to it.
    const int measured = whiteBalanceCalls().measured;
    // The call is told of 2^40 bytes of free space, ample for writing the plane out. The plane
    // object stays in the cache and only its samples leave memory.
    o.raw->UnFocusWithFreeSpace(int64_t(1) << 40);
    ASSERT_NE(o.raw->cash->DecodedPlane(), nullptr);
    EXPECT_FALSE(o.raw->cash->DecodedPlane()->InMemory());
    CaptureStream second;
    // The parameters are made anew, because a develop can write its results back into them.
    params = givenGains();
    ASSERT_EQ(rawtest::develop(o.raw, 2, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 4, &params, second.stream()), 0);
    EXPECT_EQ(second.bytes, first.bytes);
    EXPECT_TRUE(o.raw->cash->DecodedPlane()->InMemory());
    EXPECT_EQ(whiteBalanceCalls().measured, measured) << "still prepared: nothing decoded or measured again";
}

}  // namespace

namespace {

TEST(DevelopDriver, ARectangleAtFullScaleIsDevelopedAtSensorResolution)
{
    const TestProfile& p = *smallProfile();
    const qltest::SensorPlane& mosaic = rawFileOf(p).plane;
    const qlcImgLayout& s = p.profile.sensor;
    Created o(p);
    ASSERT_EQ(o.status, 0);
    CaptureStream out;
    qlcDevelopParams params = givenGains();
    ASSERT_EQ(rawtest::develop(o.raw, 2, qlcDevelopRequest{2, 5, 14, 3, 8, 4096}, 4, &params, out.stream()), 0);
    ASSERT_EQ(out.writeSizes, std::vector<uint32_t>(6, 30));
    // Only the first of the three channels is compared, with the sensor position worked out from
    // the active area's corner plus the rectangle's offset.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(out.bytes[(size_t(y) * 10 + x) * 3], standInByte(bilinearRed(mosaic, s.left + 5 + x, s.top + 3 + y)))
                << x << ", " << y;
    EXPECT_EQ(o.raw->crop, 1) << "the area does not start at the image's corner";
}

}  // namespace
