// Every Exif orientation turns a photo upright: a marked corner lands where it must.
#include <gtest/gtest.h>

#include "image/Orientation.h"

using platform::ApplyOrientation;
using Image = platform::RgbImage;

TEST(Orientation, EachOrientationPutsTheStoredTopLeftInItsPlace)
{
    // Stored 3 x 2; the pixel at the stored top-left corner is marked.
    Image stored;
    stored.width = 3;
    stored.height = 2;
    stored.bgr.assign(3 * 2 * 3, 0);
    stored.pixel(0, 0)[0] = 255;
    struct Case {
        int orientation;
        int width, height;  // upright
        int x, y;           // where the mark ends up
    } cases[] = {
        {1, 3, 2, 0, 0}, {2, 3, 2, 2, 0}, {3, 3, 2, 2, 1}, {4, 3, 2, 0, 1},
        {5, 2, 3, 0, 0}, {6, 2, 3, 1, 0}, {7, 2, 3, 1, 2}, {8, 2, 3, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        Image upright = ApplyOrientation(stored, c.orientation);
        ASSERT_EQ(upright.width, c.width);
        ASSERT_EQ(upright.height, c.height);
        EXPECT_EQ(upright.pixel(c.x, c.y)[0], 255);
        int marked = 0;
        for (size_t i = 0; i < upright.bgr.size(); i += 3)
            marked += upright.bgr[i] == 255;
        EXPECT_EQ(marked, 1);
    }
}
