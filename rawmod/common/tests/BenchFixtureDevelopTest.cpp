// The develops of the develop benchmark's 12-megapixel fixture, held to the scene (the thumbnail
// to its greys and tones) and to the bytes recorded for them (support/DevelopRecord.h), so that
// the benchmark measures the develop the tests know.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "support/BenchFixture.h"
#include "support/CaptureStream.h"
#include "support/DevelopRecord.h"
#include "support/DevelopScene.h"
#include "SceneComparison.h"

using namespace rawtest;

namespace {

// A thumbnail's pixels lie too far apart for the scene's fine detail, which they alias: it is
// held to the scene's greys and tones instead. The grey patches grey, the light grey above the
// mid grey in every channel, each colour patch led by its own channels.
void expectSceneTones(const std::vector<uint8_t>& bytes, const qltest::SceneFrame& frame)
{
    const std::vector<uint16_t> rgb(bytes.begin(), bytes.end());
    ASSERT_EQ(rgb.size(), size_t(frame.width) * frame.height * 3);
    EXPECT_LT(qltest::greyPatchOffset(rgb, frame), kGreyPatchFloor);
    std::array<std::array<double, 3>, 6> p;
    for (int k = 0; k < 6; ++k)
        p[size_t(k)] = qltest::scenePatchMean(rgb, frame, k);
    for (int c = 0; c < 3; ++c)
        EXPECT_GT(p[5][size_t(c)], kToneStep * p[4][size_t(c)]) << "light grey over mid grey, channel " << c;
    EXPECT_GT(p[0][0], std::max(p[0][1], p[0][2])) << "red";
    EXPECT_GT(p[1][1], std::max(p[1][0], p[1][2])) << "green";
    EXPECT_GT(p[2][2], std::max(p[2][0], p[2][1])) << "blue";
    EXPECT_GT(std::min(p[3][0], p[3][1]), p[3][2]) << "yellow";
}

}  // namespace

TEST(BenchFixtureDevelop, EveryBenchmarkDevelopWritesItsWholeOutput)
{
    struct Case {
        const char* develop;
        BenchSettings settings;
    };
    const Case cases[] = {
        {"full", {7, false, false, 0}},
        {"full", {7, false, true, 5}},
        {"full", {4, true, false, 0}},
        {"eighth", {7, false, false, 0}},
        {"eighth", {7, false, true, 0}},
        {"thumbnail", {4, false, false, 0}},
    };
    const BenchFixture& f = benchFixture();
    for (const Case& c : cases) {
        const BenchDevelop d = benchDevelopOf(c.develop, c.settings.kind, f.activeWidth, f.activeHeight);
        BytesStream in(f.file);
        qlcRawInfo* raw = nullptr;
        ASSERT_EQ(qlCreateRawObject(f.profile->profile, &readInfoWithLinkedParse, in.stream, &raw), 0);
        qlcDevelopParams params = benchParams(c.settings);
        const bool thumbnail = d.mode == 1 || d.mode == 3;
        CaptureStream out(QLL_PROGRESS_NONE, thumbnail);
        // The full and eighth-size develops show the fixture's scene over its active area. The
        // area is 4:3, so the thumbnail's 160 x 120 pixels take one step in both directions.
        const double step = double(f.activeWidth) / d.width;
        const qltest::SceneFrame frame{f.mosaic.width, f.mosaic.height, f.activeLeft, f.activeTop, d.width, d.height, step};
        std::optional<ExpectScene> scene;
        if (!thumbnail)
            scene.emplace(frame, d.kind == 7 ? 2 : 1);
        EXPECT_EQ(rawtest::develop(raw, d.mode, d.request, d.kind, &params, out.stream()), 0) << c.develop;
        EXPECT_EQ(out.bytesWritten, uint64_t(d.width) * d.height * 3 * (d.kind == 7 ? 2 : 1)) << c.develop;
        if (thumbnail)
            expectSceneTones(out.bytes, frame);
        qlDisposeRawObject(raw);
    }
}
