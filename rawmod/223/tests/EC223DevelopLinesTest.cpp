// The EC223 develops of lines through the module's own graphs, layouts, reader, caches and line
// loops, with the geometry probe's pass-throughs (marked as such) for every stage after the
// graph's head where a test tells the sensor's samples in what is written: the rows and columns a full-size
// develop writes and where they come from, its progress, the whole frame on one task and on two,
// the reduced develops' line counts, a replaced source stream, and damaged sensor data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "Ec223CameraFile.h"
#include "Ec223DevelopTuning.h"
#include "Ec223Objects.h"
#include "qlEC223Develop.h"
#include "qlRawModEntry.h"
#include "qlEC223Driver.h"
#include "qlEC223Graph.h"
#include "qlEC223Layouts.h"
#include "qlEC223StageMakers.h"
#include "streams/qlStreams.h"
#include "support/DevelopRecord.h"
#include "support/DevelopScene.h"
#include "support/Ec223StandInStages.h"

using namespace rawtest;
using namespace ec223;

namespace ec223lines {

// A file whose records the parameter passes accept and whose stored image covers the scale-512
// frame (pixels 4 x the sensor's sample at the block's corner, in each colour). Its scene sits on
// the black level the records take off, exposed with room for its highlights.
Ec223File acceptedFile(int width, int height, const qltest::StripSlices& slices)
{
    qltest::MosaicOptions m;
    m.width = width, m.height = height;
    m.blackLevel = 64;
    m.exposure = 0.9;
    Ec223File f = ec223File(m, slices);
    ec223AcceptedTuning(f.content);
    ec223StageTuning(f.content);
    qlcImgLayout scaled{};
    const std::vector<uint16_t>& r = f.content.sensorLayout;
    std::memcpy(&scaled, r.data(), sizeof scaled);
    qlScaleLayout(512, scaled);
    const int w = scaled.right - scaled.left + 1, h = scaled.bottom - scaled.top + 1;
    f.content.imageWidth = uint16_t(w);
    f.content.imageHeight = uint16_t(h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int sx = std::min(4 + 8 * x, width - 2) & ~1, sy = std::min(1 + 8 * y, height - 2) & ~1;
            for (int v : {f.plane.at(sx, sy), f.plane.at(sx + 1, sy), f.plane.at(sx + 1, sy + 1)}) {
                f.content.image.push_back(uint8_t(v * 4));
                f.content.image.push_back(uint8_t((v * 4) >> 8));
            }
        }
    return f;
}

struct Output {
    int32_t status;
    std::vector<uint8_t> bytes;
};

std::vector<int> gProgress;

void recordProgress(void*, uint16_t percent, qllStatus* status)
{
    gProgress.push_back(percent);
    *status = 0;
}

int gStopAt = 0;

void stopAtProgress(void*, uint16_t percent, qllStatus* status)
{
    gProgress.push_back(percent);
    *status = percent == gStopAt ? 5 : 0;
}

Output develop(qlcRawInfo* raw, uint32_t mode, qlcDevelopRequest request, uint8_t outputKind = 4,
               const ec223::qlEC223Develops& develops = kEC223Develops,
               void (*progress)(void*, uint16_t, qllStatus*) = nullptr)
{
    gProgress.clear();
    qllStream* out = qlCreateStepMemStream(1 << 20, progress ? QLL_PROGRESS_EVERY_STEP : QLL_PROGRESS_NONE, progress,
                                           "out");
    Output o;
    // The module's own stages make a picture, which is held to its record (and to the scene
    // under an ExpectScene); the pass-throughs' bytes are the sensor's, which the tests check.
    if (&develops == &kEC223Develops)
        o.status = developRecorded(
            [&](qllStream* teed) { return qlDevelopEC223With(develops, raw, mode, request, outputKind, nullptr, teed); },
            out, nullptr, 0);
    else
        o.status = qlDevelopEC223With(develops, raw, mode, request, outputKind, nullptr, out);
    const auto* p = static_cast<const uint8_t*>(qlGetMemStreamBuffer(out));
    o.bytes.assign(p, p + qlGetMemStreamLength(out));
    qlDisposeMemStream(out, 1);
    return o;
}

// Where a develop of a width x height sensor's area (4 ... width - 5 x 1 ... height - 2) lies in
// its scene: the picture's first pixel at sensor column left and row top of the area, its size,
// and the sensor samples a pixel spans. The white balance is the shot preset's, which leaves
// the kit scene's greys tinted.
DevelopScene sceneOf(int width, int height, int left, int top, int pictureWidth, int pictureHeight,
                     double step = 1.0, int sampleBytes = 1)
{
    return DevelopScene{qltest::SceneFrame{width, height, 4 + left, 1 + top, pictureWidth, pictureHeight, step},
                        sampleBytes, false};
}

// The small sensor: 48 x 24 samples, area 4 ... 43 x 1 ... 22.
struct Small : Ec223Object {
    Ec223File file;
    explicit Small(Ec223File f) : Ec223Object(f.bytes()), file(std::move(f)) { EXPECT_EQ(status, 0); }
    Small() : Small(acceptedFile(48, 24, {2, 16, 16})) {}
};

TEST(EC223DevelopLines, AFullSizeRectangleIsTheSensorAreaAtItsOffset)
{
    Small s;
    const qlcDevelopRequest rect{2, 2, 17, 3, 12, 4096};
    for (uint8_t outputKind : {uint8_t(4), uint8_t(7)}) {
        const Output o = develop(s.raw, 2, rect, outputKind, kEc223PassThroughDevelops);
        ASSERT_EQ(o.status, 0);
        const size_t pixelBytes = outputKind == 7 ? 6 : 3;
        ASSERT_EQ(o.bytes.size(), 16u * 10u * pixelBytes) << "10 rows of 16 pixels";
        size_t wrong = 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 16; ++x) {
                const uint16_t v = s.file.plane.at(4 + 2 + x, 1 + 3 + y);
                const uint8_t* p = o.bytes.data() + (size_t(y) * 16 + size_t(x)) * pixelBytes;
                for (int k = 0; k < 3; ++k)
                    wrong += outputKind == 7 ? (p[2 * k] | p[2 * k + 1] << 8) != ec223StandInWord(v)
                                             : p[k] != ec223StandInByte(v, true);
            }
        EXPECT_EQ(wrong, 0u) << "output kind " << int(outputKind);
    }
    EXPECT_EQ(qlContextOf(*s.raw)->request.outWidth, 16);
    EXPECT_EQ(qlContextOf(*s.raw)->request.outHeight, 10);

    // A rectangle with left = right keeps the whole area; one past the frame is refused.
    {
        const ExpectScene scene(sceneOf(48, 24, 0, 0, 40, 22));
        EXPECT_EQ(develop(s.raw, 2, {2, 5, 5, 0, 9, 4096}).bytes.size(), 40u * 22u * 3u);
    }
    const ExpectRefusals refused;
    EXPECT_EQ(develop(s.raw, 2, {2, 0, 44, 0, 9, 4096}).status, 96);
}

TEST(EC223DevelopLines, ProgressRisesFrom7AndStaysBelow100)
{
    Small s;
    std::optional<ExpectScene> scene(std::in_place, sceneOf(48, 24, 0, 0, 40, 22));
    const Output o = develop(s.raw, 2, {2, 0, 39, 0, 21, 4096}, 4, kEC223Develops, &recordProgress);
    scene.reset();
    ASSERT_EQ(o.status, 0);
    ASSERT_GE(gProgress.size(), 4u);
    EXPECT_EQ(gProgress.front(), 3);
    EXPECT_EQ(gProgress[1], 5);
    // The area's lines 1 ... 22 and the stage layout's bottom 23: the second line reports first.
    EXPECT_EQ(gProgress[2], (1 * 100 + 100) / 22 + 7);
    EXPECT_EQ(gProgress.back(), 100);
    for (size_t i = 3; i + 1 < gProgress.size(); ++i) {
        EXPECT_GT(gProgress[i], gProgress[i - 1]);
        EXPECT_LE(gProgress[i], 99);
    }
    // A progress answer of 5 stops the develop after that report with 5.
    gStopAt = gProgress[3];
    const ExpectRefusals refused;
    const Output stopped = develop(s.raw, 2, {2, 0, 39, 0, 21, 4096}, 4, kEC223Develops, &stopAtProgress);
    EXPECT_EQ(stopped.status, 5);
    EXPECT_LT(stopped.bytes.size(), o.bytes.size());
}

// The camera's whole frame: area 4 ... 4003 x 1 ... 3006 of a 4008 x 3008 sensor in three slices.
struct Whole : Ec223Object {
    Ec223File file;
    explicit Whole(Ec223File f) : Ec223Object(f.bytes()), file(std::move(f)) { EXPECT_EQ(status, 0); }
    Whole() : Whole(acceptedFile(4008, 3008, {2, 1336, 1336})) {}
};

TEST(EC223DevelopLines, TheWholeFrameOnTwoTasksIsTheFrameOnOne)
{
    Whole w;
    // Through the reader alone: the frame is the sensor's area, row for row, on either road.
    for (uint32_t mode : {0u, 0x20000000u}) {
        const Output sensor = develop(w.raw, mode, {}, 4, kEc223PassThroughDevelops);
        ASSERT_EQ(sensor.status, 0);
        ASSERT_EQ(sensor.bytes.size(), 4000u * 3000u * 3u);
        for (int y : {0, 1499, 1500, 2999}) {
            size_t wrong = 0;
            for (int x = 0; x < 4000; ++x)
                wrong += sensor.bytes[(size_t(y) * 4000 + size_t(x)) * 3] !=
                         ec223StandInByte(w.file.plane.at(4 + x, 1 + y), true);
            EXPECT_EQ(wrong, 0u) << "row " << y << ", mode " << mode;
        }
    }
    // Through the module's stages.
    std::optional<ExpectScene> scene(std::in_place, sceneOf(4008, 3008, 0, 0, 4000, 3000));
    const Output one = develop(w.raw, 0, {});
    ASSERT_EQ(one.status, 0);
    ASSERT_EQ(one.bytes.size(), 4000u * 3000u * 3u);
    const Output two = develop(w.raw, 0x20000000, {});
    ASSERT_EQ(two.status, 0);
    EXPECT_TRUE(two.bytes == one.bytes) << "the lower half's 1500 rows follow the upper half's";
    scene.emplace(sceneOf(4008, 3008, 0, 0, 4000, 3000, 1.0, 2));
    const Output sixteen = develop(w.raw, 0x20000000, {}, 7);
    ASSERT_EQ(sixteen.status, 0);
    EXPECT_EQ(sixteen.bytes.size(), 4000u * 3000u * 6u);
    EXPECT_EQ(qlContextOf(*w.raw)->request.outWidth, 4000);
    EXPECT_EQ(qlContextOf(*w.raw)->request.outHeight, 3000);
}

int32_t scaledSide(int32_t side, int32_t scale)
{
    return int32_t(std::floor(double(side) * scale / 4096 + 0.5));
}

TEST(EC223DevelopLines, ReducedDevelopsWriteTheLinesOfTheirScale)
{
    Whole w;
    // The whole area at a scale, in its scene: a pixel spans 4096 / scale sensor samples.
    const auto area = [](int32_t scale, int sampleBytes = 1) {
        return sceneOf(4008, 3008, 0, 0, scaledSide(4000, scale), scaledSide(3000, scale), 4096.0 / scale,
                       sampleBytes);
    };
    for (int32_t scale : {1024, 2048, 3000}) {
        const ExpectScene scene(area(scale));
        const Output o = develop(w.raw, 2, {2, 0, 0, 0, 0, scale});
        ASSERT_EQ(o.status, 0) << scale;
        const int32_t width = scaledSide(4000, scale), height = scaledSide(3000, scale);
        EXPECT_EQ(o.bytes.size(), size_t(width) * size_t(height) * 3) << scale;
        EXPECT_EQ(qlContextOf(*w.raw)->request.outWidth, width);
        EXPECT_EQ(qlContextOf(*w.raw)->request.outHeight, height);
    }
    // A rectangle of a reduced scale, at 512 from the stored image, and the small develops made
    // from the scale-512 one. The rectangle lies within two colour patches, with no grey to judge
    // it by, and from scale 512 down a pixel spans so many sensor samples that the zone plate
    // aliases: they are held to their records alone.
    EXPECT_EQ(develop(w.raw, 2, {2, 100, 299, 50, 149, 1024}).bytes.size(), 200u * 100u * 3u);
    EXPECT_EQ(develop(w.raw, 2, {2, 0, 0, 0, 0, 512}).bytes.size(), 500u * 375u * 3u);
    EXPECT_EQ(develop(w.raw, 1, {}).bytes.size(), 160u * 120u * 3u);
    EXPECT_EQ(develop(w.raw, 2, {2, 0, 0, 0, 0, 256}).bytes.size(), 250u * 188u * 3u);
    // The module's own stages: every one the reduced graph needs without the Pony pair is made.
    const struct {
        uint32_t kind;
        qlcDevelopRequest request;
        size_t bytes;
    } own[] = {{2, {2, 0, 0, 0, 0, 1024}, 1000u * 750u * 3u},
               {2, {2, 0, 0, 0, 0, 512}, 500u * 375u * 3u},
               {1, {}, 160u * 120u * 3u}};
    for (const auto& c : own) {
        std::optional<ExpectScene> scene;
        if (c.request.scale > 512)
            scene.emplace(area(c.request.scale));
        const Output o = develop(w.raw, c.kind, c.request, 4, kEC223Develops);
        EXPECT_EQ(o.status, 0) << c.request.scale;
        EXPECT_EQ(o.bytes.size(), c.bytes) << c.request.scale;
    }
    // A 16-bit develop below full size writes the same lines with two bytes a sample.
    for (int32_t scale : {512, 1024, 4095}) {
        std::optional<ExpectScene> scene;
        if (scale > 512)
            scene.emplace(area(scale, 2));
        const Output o = develop(w.raw, 2, {2, 0, 0, 0, 0, scale}, 7);
        EXPECT_EQ(o.status, 0) << scale;
        EXPECT_EQ(o.bytes.size(), size_t(scaledSide(4000, scale)) * size_t(scaledSide(3000, scale)) * 6) << scale;
    }
}

TEST(EC223DevelopLines, TheReducedWhiteBalanceSitsOnItsPedestal)
{
    // A cache sample at the black level gives the pedestal: the grey output of the stand-ins
    // shows 512 >> 6 = 8 where the stored image holds four times the black level.
    Ec223File f = acceptedFile(48, 24, {2, 16, 16});
    const uint16_t black4 = 4 * 64;
    for (size_t i = 0; i + 1 < f.content.image.size(); i += 2)
        f.content.image[i] = uint8_t(black4), f.content.image[i + 1] = uint8_t(black4 >> 8);
    Small s(std::move(f));
    const Output o = develop(s.raw, 2, {2, 0, 3, 0, 1, 512}, 4, kEc223PassThroughDevelops);
    ASSERT_EQ(o.status, 0);
    ASSERT_EQ(o.bytes.size(), 4u * 2u * 3u);
    for (uint8_t b : o.bytes)
        EXPECT_EQ(b, 8);
}

TEST(EC223DevelopLines, AReplacedSourceIsTheOneTheDevelopReads)
{
    // The object's first stream is gone before the develop: everything is read through the new one.
    const Ec223File f = acceptedFile(48, 24, {2, 16, 16});
    qltest::Bytes bytes = f.bytes();
    Ec223Object o(bytes);
    ASSERT_EQ(o.status, 0);
    qllStream* replacement = qlCreateMemStreamOnBuffer(uint32_t(bytes.size()), bytes.data(), QLL_PROGRESS_NONE, nullptr);
    ASSERT_EQ(qlReplaceStreamOfRaw(o.raw, replacement), 0);
    std::fill(o.bytes.begin(), o.bytes.end(), uint8_t(0));
    const Output full = develop(o.raw, 2, {2, 0, 39, 0, 21, 4096}, 4, kEc223PassThroughDevelops);
    EXPECT_EQ(full.status, 0);
    EXPECT_EQ(full.bytes.size(), 40u * 22u * 3u);
    EXPECT_EQ(full.bytes[0], ec223StandInByte(f.plane.at(4, 1), true));
    {
        // The module's stages show the scene: not the zeros the first stream now holds.
        const ExpectScene scene(sceneOf(48, 24, 0, 0, 40, 22));
        EXPECT_EQ(develop(o.raw, 2, {2, 0, 39, 0, 21, 4096}).status, 0);
    }
    EXPECT_EQ(develop(o.raw, 2, {2, 0, 4, 0, 2, 512}).status, 0);
    qlDisposeMemStream(replacement, 0);
}

TEST(EC223DevelopLines, DamagedSensorDataEndsTheDevelopCleanly)
{
    Ec223File f = acceptedFile(48, 24, {2, 16, 16});
    // The scan's data ends halfway: the strip keeps its size, its second half end-of-image markers.
    for (size_t i = f.content.rawStrip.size() / 2; i + 1 < f.content.rawStrip.size(); i += 2)
        f.content.rawStrip[i] = 0xFF, f.content.rawStrip[i + 1] = 0xD9;
    Small s(std::move(f));
    for (int attempt = 0; attempt < 2; ++attempt) {
        const ExpectRefusals refused;
        const Output o = develop(s.raw, 2, {2, 0, 39, 0, 21, 4096});
        EXPECT_NE(o.status, 0) << "attempt " << attempt;
        EXPECT_TRUE(o.bytes.empty());
        EXPECT_EQ(s.raw->cash->DecodedPlane(), nullptr) << "no half-decoded plane is kept";
    }
    // What needs no sensor data still develops.
    EXPECT_EQ(develop(s.raw, 2, {2, 0, 4, 0, 2, 512}).status, 0);
}

}  // namespace ec223lines
