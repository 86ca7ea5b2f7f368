// The full-size pass's photos prepared ahead: never fewer than the draws' covers need,
// and the ones beyond those within a tenth of the memory the pass holds anyway.
#include <gtest/gtest.h>

#include <cstdint>

#include "composition/PhotosAhead.h"

using mergeall::kMostAhead;
using mergeall::PhotosAhead;

namespace {

constexpr int64_t kMiB = int64_t(1) << 20;

TEST(PhotosAhead, OneThreadPreparesNoneAheadAndTheLeastStaysWhateverTheMemory)
{
    EXPECT_EQ(PhotosAhead(1, true, 9 * kMiB, 160 * kMiB), 0);
    EXPECT_EQ(PhotosAhead(0, false, 9 * kMiB, 160 * kMiB), 0);
    // A panorama no larger than a photo leaves no room for more.
    EXPECT_EQ(PhotosAhead(15, true, 9 * kMiB, 9 * kMiB), 2);
    EXPECT_EQ(PhotosAhead(15, false, 36 * kMiB, 120 * kMiB), 1);
    // Two threads: the draws' cover still asks for its two.
    EXPECT_EQ(PhotosAhead(2, true, 9 * kMiB, 1600 * kMiB), 2);
    // Sizes that cannot be told leave the least.
    EXPECT_EQ(PhotosAhead(15, true, 0, 160 * kMiB), 2);
}

TEST(PhotosAheadBound, MorePhotosFitInATenthOfWhatThePassHoldsAndOneMoreWouldNot)
{
    struct Case {
        int threads;
        bool covered;
        int64_t photo, panorama;
    };
    const Case cases[] = {
        {15, true, 9 * kMiB, 161 * kMiB},   // a long row of small photos
        {15, true, 9 * kMiB, 89 * kMiB},    // a ring of them
        {15, true, 9 * kMiB, 21 * kMiB},    // a short row
        {15, false, 36 * kMiB, 123 * kMiB}, // a row of large photos
        {15, false, 36 * kMiB, 2000 * kMiB},
        {15, true, 1 * kMiB, 400 * kMiB},   // many photos: the count is capped
        {4, true, 1 * kMiB, 400 * kMiB},    // few threads: one photo for each other one
        {3, false, 2 * kMiB, 400 * kMiB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.threads << " threads, photo " << c.photo / kMiB
                                        << " MiB, panorama " << c.panorama / kMiB << " MiB");
        const int least = c.covered ? 2 : 1;
        const int ahead = PhotosAhead(c.threads, c.covered, c.photo, c.panorama);
        const double held = double(c.panorama) + double(least + 1) * double(c.photo);
        ASSERT_GE(ahead, least);
        EXPECT_LE(double(ahead - least) * double(c.photo), held / 10);
        EXPECT_LE(ahead, std::max(least, std::min(kMostAhead, c.threads - 1)));
        const bool capped = ahead == kMostAhead || ahead == c.threads - 1;
        if (!capped)
            EXPECT_GT(double(ahead + 1 - least) * double(c.photo), held / 10);
    }
    // The long row of small photos is the case the bound is for: two more than the least.
    EXPECT_EQ(PhotosAhead(15, true, 9 * kMiB, 161 * kMiB), 4);
}

}  // namespace
