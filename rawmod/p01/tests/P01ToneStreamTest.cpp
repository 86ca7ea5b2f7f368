// The tone-curve output stream of the EC404_301 module: pixels pass through the channel curves
// and then the master curve on their way to the client's stream, the untoned bytes go into a
// fill cache, and a cache is replayed through new curves with the client's progress reports.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "colour/qlcYuv2RgbOutProc.h"
#include "memory/qlHandleMemory.h"
#include "qlP01Status.h"
#include "qlToneCurveStream.h"
#include "support/CaptureStream.h"

namespace p01_tone_stream_test {

using namespace p01;
using rawtest::CaptureStream;

// A parameter body (the block without its first six bytes) with the given curves (null: off).
struct Body {
    // An empty list gives a count of 0, which turns the curve off. The points must fit the array
    // in qlDevT_ToneCurve, as the loop does not check.
    void set(int curve, std::vector<qlDevT_Point> points)
    {
        qlDevT_ToneCurve c{};
        c.count = uint16_t(points.size());
        for (size_t i = 0; i < points.size(); ++i)
            c.points[i] = points[i];
        // The curve is copied as bytes, so its offset in the body need not be aligned for the
        // struct.
        std::memcpy(bytes + kToneBodyOffsets[curve], &c, sizeof c);
    }
    // All zero means a count of 0 for each curve, so a fresh body has every curve off.
    uint8_t bytes[478] = {};
};

// The table a curve gives: the spline through its points, or k / 2 for a curve that is off.
std::vector<uint16_t> tableOf(const Body& b, int curve)
{
    qlDevT_ToneCurve c;
    std::memcpy(&c, b.bytes + kToneBodyOffsets[curve], sizeof c);
    std::vector<uint16_t> t(65536);
    // A curve that is off still halves its index, since table values run on half the scale of the
    // index: 65535 gives 32767. Whoever feeds one table into the next must double the value first.
    if (c.count)
        qlcYuv2RgbOutProc::MakeToneCurveLut(&c, t.data(), 65535);
    else
        for (size_t k = 0; k < t.size(); ++k)
            t[k] = uint16_t(k / 2);
    return t;
}

// Three bytes a pixel in a fixed pattern, so expected values can be recomputed. The step of 37 is
// odd, so no value repeats within 256 bytes, and the seed makes separate writes distinguishable.
std::vector<uint8_t> pixels(size_t count, uint32_t seed)
{
    std::vector<uint8_t> p(count * 3);
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = uint8_t((i * 37 + seed * 11) % 256);
    return p;
}

void write(qllStream* s, const std::vector<uint8_t>& bytes)
{
    uint32_t length = uint32_t(bytes.size());
    // The status starts at -1, so a write that never sets it fails the check.
    qllStatus status = -1;
    s->write(s->context, bytes.data(), &length, &status);
    EXPECT_EQ(status, 0);
}

TEST(P01ToneStream, CurvesOffPassEveryByteUnchanged)
{
    CaptureStream target;
    Body body;
    int32_t status = -1;
    qllStream* s = qlCreateToneCurveStream(kToneItemId, body.bytes, 8, 8, target.stream(), nullptr, nullptr, &status);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(status, 0);
    // 768 bytes let each of the three channels meet all 256 values, because 256 is not a multiple
    // of 3. Byte v becomes v * 128 in the channel table, is doubled to index the master at v *
    // 256, gives v * 128 again and is divided by 128 to v.
    std::vector<uint8_t> all(768);
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = uint8_t(i);
    write(s, all);
    EXPECT_EQ(target.bytes, all);
    VkfPlay_FreeToneWrapper(s);
}

TEST(P01ToneStream, PixelsPassTheirChannelCurveThenTheMasterAndTheFillCacheKeepsThemUntoned)
{
    CaptureStream target;
    Body body;
    // Curve 1 is left unset, so channel 0 is shaped by the master alone.
    body.set(0, {{64, 96}, {192, 224}});   // master
    body.set(2, {{128, 100}});             // channel 1
    body.set(3, {{100, 180}, {200, 240}}); // channel 2
    qlcToneCurveCash fill(16, 16);
    // First and last columns and rows are inclusive: 0 to 9 and 0 to 0 give 10 x 1 pixels, or 30
    // bytes.
    fill.Prepare({2, 0, 9, 0, 0, 4096}, 8);  // ten pixels a line, one line
    ASSERT_EQ(fill.bufferBytes, 30u);
    int32_t status = -1;
    qllStream* s = qlCreateToneCurveStream(kToneItemId, body.bytes, 8, 8, target.stream(), nullptr, &fill, &status);
    ASSERT_NE(s, nullptr);
    qllStatus ignored = 0;
    s->open(s->context, QLL_OPEN_WRITE, &ignored);
    // Two writes of different lengths, both reaching the target whole.
    const std::vector<uint8_t> first = pixels(4, 1), second = pixels(6, 2);
    write(s, first);
    write(s, second);
    s->close(s->context, &ignored);
    EXPECT_EQ(target.opens, 1);
    EXPECT_EQ(target.closes, 1);
    EXPECT_EQ(target.writeSizes, (std::vector<uint32_t>{12, 18}));

    // Curve 0 is the master, so channel c uses curve c + 1.
    const std::vector<uint16_t> t[3] = {tableOf(body, 1), tableOf(body, 2), tableOf(body, 3)};
    const std::vector<uint16_t> master = tableOf(body, 0);
    std::vector<uint8_t> in = first;
    in.insert(in.end(), second.begin(), second.end());
    ASSERT_EQ(target.bytes.size(), in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        // A byte is scaled to the 16-bit index by 256. For channel 0 a byte of 200 looks up 51200
        // and gets 25600, which is doubled to 51200 for the master; dividing by 128 brings the
        // result back to a byte.
        const uint32_t channel = t[i % 3][size_t(in[i]) * 256];
        EXPECT_EQ(target.bytes[i], master[2 * channel] / 128) << i;
    }
    EXPECT_NE(target.bytes, in) << "the curves change the pixels";
    EXPECT_EQ(std::vector<uint8_t>(fill.buffer, fill.buffer + 30), in);
    EXPECT_EQ(fill.byteCount, 30);
    // The line length ends as that of the second write, 18, while the byte count is the sum 12 +
    // 18.
    EXPECT_EQ(fill.lineLength, 18);
    VkfPlay_FreeToneWrapper(s);
}

TEST(P01ToneStream, AFillCacheKeepsNoMoreThanItsBufferHolds)
{
    CaptureStream target;
    Body body;
    qlcToneCurveCash fill(16, 16);
    fill.Prepare({2, 0, 1, 0, 0, 4096}, 8);  // two pixels
    ASSERT_EQ(fill.bufferBytes, 6u);
    int32_t status = -1;
    qllStream* s = qlCreateToneCurveStream(kToneItemId, body.bytes, 8, 8, target.stream(), nullptr, &fill, &status);
    ASSERT_NE(s, nullptr);
    // One line is 9 bytes and the buffer holds 6, so the first write is already cut in its middle
    // and the second adds nothing to the count.
    const std::vector<uint8_t> line = pixels(3, 4);
    write(s, line);
    write(s, line);
    EXPECT_EQ(target.bytes.size(), 18u) << "the client still gets every line";
    EXPECT_EQ(std::vector<uint8_t>(fill.buffer, fill.buffer + 6), std::vector<uint8_t>(line.begin(), line.begin() + 6));
    EXPECT_EQ(fill.byteCount, 6);
    VkfPlay_FreeToneWrapper(s);
}

TEST(P01ToneStream, ReplayWritesTheCachedLinesThroughNewCurvesWithProgress)
{
    qlcToneCurveCash cache(4, 4);
    cache.Prepare({2, 0, 3, 0, 2, 4096}, 8);  // 4 x 3 pixels
    const std::vector<uint8_t> untoned = pixels(12, 5);
    // The cache is filled by hand as an earlier develop would leave it: 12 bytes a line and 36 in
    // all. The replay takes its line length from these fields, so they must match the buffer.
    std::memcpy(cache.buffer, untoned.data(), untoned.size());
    cache.lineLength = 12;
    cache.byteCount = 36;
    Body body;
    body.set(0, {{128, 160}});
    const std::vector<uint16_t> master = tableOf(body, 0);
    for (uint16_t mode : {uint16_t(QLL_PROGRESS_EVERY_STEP), uint16_t(QLL_PROGRESS_FINAL_ONLY), uint16_t(QLL_PROGRESS_NONE)}) {
        CaptureStream target(mode);
        target.cancelAt = 999;  // a report of 0 is no cancel here
        int32_t status = -1;
        qllStream* s = qlCreateToneCurveStream(kToneItemId, body.bytes, 8, 8, target.stream(), &cache, nullptr, &status);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(qlReplayToneCurveCache(qlToneContextOf(s)), 0);
        // Each cached line goes out as a write of its own.
        EXPECT_EQ(target.writeSizes, (std::vector<uint32_t>{12, 12, 12}));
        ASSERT_EQ(target.bytes.size(), 36u);
        for (size_t i = 0; i < 36; ++i)
            EXPECT_EQ(target.bytes[i], master[2 * (size_t(untoned[i]) * 128)] / 128);
        const std::vector<uint16_t> reports = mode == QLL_PROGRESS_EVERY_STEP ? std::vector<uint16_t>{0, 100}
                                              : mode == QLL_PROGRESS_FINAL_ONLY ? std::vector<uint16_t>{100}
                                                                                : std::vector<uint16_t>{};
        EXPECT_EQ(target.reports, reports) << mode;
        // The replay closes the target itself; the test makes no close call.
        EXPECT_EQ(target.closes, 1);
        VkfPlay_FreeToneWrapper(s);
    }
    // A write that fails ends the replay with its status, the target closed.
    {
        CaptureStream target;
        target.cancelAt = 999;
        target.failWrite = 1;
        int32_t status = -1;
        qllStream* s = qlCreateToneCurveStream(kToneItemId, body.bytes, 8, 8, target.stream(), &cache, nullptr, &status);
        EXPECT_EQ(qlReplayToneCurveCache(qlToneContextOf(s)), 0x30000 - 34);
        EXPECT_EQ(target.writeSizes.size(), 1u);
        // The closing report of 100 is left out when a write fails, though the target is still
        // closed.
        EXPECT_EQ(target.reports, (std::vector<uint16_t>{0}));
        EXPECT_EQ(target.closes, 1);
        VkfPlay_FreeToneWrapper(s);
    }
    // An empty cache: opened, reported and closed, no line written.
    cache.lineLength = 0;
    CaptureStream target;
    target.cancelAt = 999;
    int32_t status = -1;
    qllStream* s = qlCreateToneCurveStream(kToneItemId, body.bytes, 8, 8, target.stream(), &cache, nullptr, &status);
    // The byte count is still 36 here, so the line length of 0 alone is what makes the cache count
    // as empty.
    EXPECT_EQ(qlReplayToneCurveCache(qlToneContextOf(s)), 0);
    EXPECT_TRUE(target.writeSizes.empty());
    EXPECT_EQ(target.reports, (std::vector<uint16_t>{0, 100}));
    EXPECT_EQ(target.closes, 1);
    VkfPlay_FreeToneWrapper(s);
}

// A develop path reports through the stream it writes into: the client hears it with its own
// context and can stop the develop; a client without a progress callback gets a stream without one.
TEST(P01ToneStream, ProgressReachesTheClientWithItsOwnContext)
{
    CaptureStream target;
    target.cancelAt = 64;
    Body body;
    int32_t status = -1;
    qllStream* s = qlCreateToneCurveStream(kToneItemId, body.bytes, 8, 8, target.stream(), nullptr, nullptr, &status);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->progressMode, target.stream()->progressMode);
    qllStatus answer = -1;
    // The call passes the wrapper's context, and the wrapper must exchange it for the client's
    // before it forwards the report. 16 is below the cancel value and answers 0; 64 meets it, is
    // still recorded and brings back the client's cancel status.
    s->progress(s->context, 16, &answer);
    EXPECT_EQ(answer, 0);
    s->progress(s->context, 64, &answer);
    EXPECT_EQ(answer, target.cancelStatus);
    EXPECT_EQ(target.reports, (std::vector<uint16_t>{16, 64}));
    VkfPlay_FreeToneWrapper(s);

    CaptureStream silent;
    // The callback is removed before the wrapper is created, so that creation sees a client
    // without one.
    silent.stream()->progress = nullptr;
    s = qlCreateToneCurveStream(kToneItemId, body.bytes, 8, 8, silent.stream(), nullptr, nullptr, &status);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->progress, nullptr);
    VkfPlay_FreeToneWrapper(s);
}

TEST(P01ToneStream, RefusalsAndMissingMemory)
{
    CaptureStream target;
    Body body;
    int32_t status = 0;
    EXPECT_EQ(qlCreateToneCurveStream(0x5018, body.bytes, 8, 8, target.stream(), nullptr, nullptr, &status), nullptr);
    EXPECT_EQ(status, 7);
    // The count is taken after the target exists, so its own blocks belong to the baseline.
    const uint32_t live = qlMemTestLiveBlocks();
    // Each round lets one more allocation through before the failure. All six must end in a null
    // stream with the baseline restored, so every block obtained before the failure has to be
    // released again.
    for (uint32_t after = 0; after < 6; ++after) {
        qlMemTestFailAfter(after);
        EXPECT_EQ(qlCreateToneCurveStream(kToneItemId, body.bytes, 8, 8, target.stream(), nullptr, nullptr, &status),
                  nullptr);
        // The failure is switched off before the next step, or the creation after the loop could
        // not succeed.
        qlMemTestClearFailure();
        EXPECT_EQ(status, P01_NO_MEMORY);
        EXPECT_EQ(qlMemTestLiveBlocks(), live);
    }
    qllStream* s = qlCreateToneCurveStream(kToneItemId, body.bytes, 8, 8, target.stream(), nullptr, nullptr, &status);
    ASSERT_NE(s, nullptr);
    uint8_t buffer[6];
    uint32_t length = 6;
    // The stream only takes writes. A read must also set the length to 0, so that the caller does
    // not use the untouched buffer.
    s->read(s->context, buffer, &length, &status);
    EXPECT_EQ(status, 167);
    EXPECT_EQ(length, 0u);
    s->seek(s->context, 1, 0, &status);
    EXPECT_EQ(status, 7);
    EXPECT_EQ(s->tell(s->context, &status), 0u);
    EXPECT_EQ(status, 7);
    VkfPlay_FreeToneWrapper(s);
    EXPECT_EQ(qlMemTestLiveBlocks(), live);
}

}  // namespace p01_tone_stream_test
