// The rows' seams of a full-size draw: a seam whose photos agree over the usual fade is
// left alone; where the later photo shows the earlier one's detail several pixels off,
// no fade is placed over them.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "renderers/SeamPlan.h"
#include "SeamTexture.h"

namespace {

using seamtexture::Lattice;
using seamtexture::Texture;

void OneByOne(int count, const std::function<void(int)>& f)
{
    for (int i = 0; i < count; ++i)
        f(i);
}

const int kLimit = 100, kBand = 30, kHalf = 25;

// A strip around a vertical seam at x = kLimit: the earlier layer up to the band's end,
// the later one everywhere, shown `apart(y)` pixels to the right of the earlier one.
SeamStrip Strip(int rows, const std::function<double(int)>& apart)
{
    SeamStrip strip;
    strip.Resize(kLimit - kBand - 36, 0, 2 * (kBand + 36), rows);
    for (int y = 0; y < rows; ++y)
        for (int x = strip.left; x < strip.left + strip.width; ++x) {
            if (x < kLimit + kBand)
                strip.Earlier(x, y) = Texture(x, y);
            strip.Later(x, y) = Texture(x - apart(y), y);
        }
    return strip;
}

TEST(SeamPlan, PhotosThatAgreeKeepTheUsualFade)
{
    const int rows = 90;
    const SeamStrip strip = Strip(rows, [](int) { return 0.5; });
    const std::vector<int> limits(rows, kLimit);
    EXPECT_TRUE(SeamPlan::Make(strip, 0, limits, kBand, kHalf, kBand, OneByOne).Empty());
}

TEST(SeamPlan, ASmoothAreaKeepsTheUsualFadeThoughThePhotosAreApart)
{
    // A sky's gentle gradient under each photo's own grain, the later photo 6 px off and
    // brighter: its grain matches nowhere, yet no double can show, and only the usual
    // fade hides the difference in exposure.
    const int rows = 90;
    SeamStrip strip = Strip(rows, [](int) { return 0.0; });
    auto sky = [](double x, double y, int grain) {
        return float(120 + 0.2 * x + 0.1 * y +
                     2.7 * (Lattice(int(x) + grain, int(y)) - 128) / 68);
    };
    for (int y = 0; y < rows; ++y)
        for (int x = strip.left; x < strip.left + strip.width; ++x) {
            if (x < kLimit + kBand)
                strip.Earlier(x, y) = sky(x, y, 0);
            strip.Later(x, y) = sky(x - 6, y, 1000) + 5;
        }
    const std::vector<int> limits(rows, kLimit);
    EXPECT_TRUE(SeamPlan::Make(strip, 0, limits, kBand, kHalf, kBand, OneByOne).Empty());
}

TEST(SeamPlan, RowsThatDisagreeAreNotFadedOverTheDouble)
{
    // The upper half agrees; the lower half is 6 px off everywhere in the band.
    const int rows = 120;
    const SeamStrip strip = Strip(rows, [](int y) { return y < 60 ? 0.0 : 6.0; });
    const std::vector<int> limits(rows, kLimit);
    const SeamPlan plan = SeamPlan::Make(strip, 0, limits, kBand, kHalf, kBand, OneByOne);
    ASSERT_FALSE(plan.Empty());
    // Where they agree the seam still fades, wherever the one path down the band runs.
    for (int y : {20, 30, 40})
        EXPECT_GT(plan.At(y).half, 0) << y;
    for (int y : {80, 90, 100})
        EXPECT_EQ(plan.At(y).half, kSeamCut) << y;
}

TEST(SeamPlan, AFadeMovesToWhereThePhotosAgree)
{
    // The later photo meets the earlier one from a little left of the seam line on: its
    // detail is 6 px off left of kLimit - 10 and on it from there, as a bend that ends
    // there leaves it.
    const int rows = 90;
    SeamStrip strip = Strip(rows, [](int) { return 0.0; });
    for (int y = 0; y < rows; ++y)
        for (int x = strip.left; x < kLimit - 10; ++x)
            strip.Later(x, y) = Texture(x - 6, y);
    const std::vector<int> limits(rows, kLimit);
    const SeamPlan plan = SeamPlan::Make(strip, 0, limits, kBand, kHalf, kBand, OneByOne);
    ASSERT_FALSE(plan.Empty());
    for (int y : {30, 45, 60}) {
        const SeamLine& seam = plan.At(y);
        EXPECT_GT(seam.half, 0) << y;
        EXPECT_LT(seam.half, kHalf) << y;
        // The fade lies where the photos meet.
        EXPECT_GE(seam.offset - seam.half, -10) << y;
    }
}

// The plan's passes may run in any order and on several threads at once: the seams come
// out the same. The strips are those of the cases above whose plans are not empty, and
// one whose photos drift apart row by row, so that the planned fades are compared again
// at full size.
TEST(SeamPlan, APlanIsTheSameWhateverOrderItsPassesRunIn)
{
    auto backwards = [](int count, const std::function<void(int)>& f) {
        for (int i = count; i-- > 0;)
            f(i);
    };
    auto threads = [](int count, const std::function<void(int)>& f) {
        std::atomic<int> next{0};
        std::vector<std::thread> crew;
        for (int t = 0; t < 4; ++t)
            crew.emplace_back([&] {
                for (int i = next++; i < count; i = next++)
                    f(i);
            });
        for (std::thread& t : crew)
            t.join();
    };
    const int rows = 120;
    SeamStrip meeting = Strip(rows, [](int) { return 0.0; });
    for (int y = 0; y < rows; ++y)
        for (int x = meeting.left; x < kLimit - 10; ++x)
            meeting.Later(x, y) = Texture(x - 6, y);
    const SeamStrip strips[] = {
        meeting,
        Strip(rows, [](int y) { return y < 60 ? 0.0 : 6.0; }),
        Strip(rows, [](int y) { return y / 20.0; }),
    };
    const std::vector<int> limits(rows, kLimit);
    for (const SeamStrip& strip : strips) {
        const SeamPlan one = SeamPlan::Make(strip, 0, limits, kBand, kHalf, kBand, OneByOne);
        ASSERT_FALSE(one.Empty());
        for (const auto& forEach : {std::function<void(int, const std::function<void(int)>&)>(backwards),
                                    std::function<void(int, const std::function<void(int)>&)>(threads)}) {
            const SeamPlan other = SeamPlan::Make(strip, 0, limits, kBand, kHalf, kBand, forEach);
            ASSERT_FALSE(other.Empty());
            for (int y = 0; y < rows; ++y) {
                EXPECT_EQ(other.At(y).offset, one.At(y).offset) << y;
                EXPECT_EQ(other.At(y).half, one.At(y).half) << y;
            }
        }
    }
}

// Whether a narrowed seam's usual fade may be drawn without planning: only where the
// later photo shows the earlier one's detail within a pixel and a half all down the seam,
// or where there is no detail to double.
TEST(SeamPlan, TheUsualFadeIsKeptUnplannedOnlyWhereThePhotosSurelyAgree)
{
    const int narrowHalf = kHalf / 5;
    struct Case {
        const char* name;
        std::function<double(int)> apart;  // by row
        bool agree;
    } cases[] = {
        {"on each other", [](int) { return 0.0; }, true},
        {"half a pixel apart", [](int) { return 0.5; }, true},
        {"a pixel apart", [](int) { return 1.0; }, true},
        {"two and a half pixels apart", [](int) { return 2.5; }, false},
        {"six pixels apart", [](int) { return 6.0; }, false},
        {"six pixels apart over a few rows", [](int y) { return y >= 40 && y < 52 ? 6.0 : 0.0; },
         false},
    };
    const int rows = 90;
    const std::vector<int> limits(rows, kLimit);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SeamStrip strip = Strip(rows, c.apart);
        EXPECT_EQ(SeamPlan::UsualFadeAgrees(strip, 0, limits, narrowHalf, OneByOne), c.agree);
    }
    // Flat photos, however far apart, show no double; a photo over nothing has none.
    SeamStrip flat = Strip(rows, [](int) { return 0.0; });
    SeamStrip alone = flat;
    for (int y = 0; y < rows; ++y)
        for (int x = flat.left; x < flat.left + flat.width; ++x) {
            if (x < kLimit + kBand)
                flat.Earlier(x, y) = 40;
            flat.Later(x, y) = 200;
            alone.Earlier(x, y) = -1;
        }
    EXPECT_TRUE(SeamPlan::UsualFadeAgrees(flat, 0, limits, narrowHalf, OneByOne));
    EXPECT_TRUE(SeamPlan::UsualFadeAgrees(alone, 0, limits, narrowHalf, OneByOne));
}

}  // namespace
