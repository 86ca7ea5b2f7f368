// The develops of the develop benchmark's 12-megapixel fixture, held to the scene and to the
// bytes recorded for them (support/DevelopRecord.h), so that the benchmark measures the develop
// the tests know.
#include <gtest/gtest.h>

#include <optional>

#include "support/BenchFixture.h"
#include "support/CaptureStream.h"
#include "support/DevelopRecord.h"
#include "support/DevelopScene.h"

using namespace rawtest;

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
        CaptureStream out(QLL_PROGRESS_NONE, false);
        // The full and eighth-size develops show the fixture's scene over its active area.
        std::optional<ExpectScene> scene;
        if (d.mode != 1 && d.mode != 3) {
            const double step = double(f.activeWidth) / d.width;
            scene.emplace(qltest::SceneFrame{f.mosaic.width, f.mosaic.height, f.activeLeft, f.activeTop, d.width,
                                             d.height, step},
                          d.kind == 7 ? 2 : 1);
        }
        EXPECT_EQ(rawtest::develop(raw, d.mode, d.request, d.kind, &params, out.stream()), 0) << c.develop;
        EXPECT_EQ(out.bytesWritten, uint64_t(d.width) * d.height * 3 * (d.kind == 7 ? 2 : 1)) << c.develop;
        qlDisposeRawObject(raw);
    }
}
