/*
 * Copies a photo pixel by pixel to the place its Exif orientation calls for, giving a new image.
 */
#include "Orientation.h"

#include <cstring>

namespace qlstitch {

Image ApplyOrientation(const Image& stored, int orientation)
{
    // 1 is already upright, and values outside 1 to 8 are treated like it.
    if (orientation < 2 || orientation > 8)
        return stored;
    const int W = stored.width, H = stored.height;
    // Orientations 5 to 8 exchange rows and columns, so the sides swap.
    const bool swaps = orientation >= 5;
    Image upright;
    upright.width = swaps ? H : W;
    upright.height = swaps ? W : H;
    upright.bgr.resize(stored.bgr.size());
    for (int sy = 0; sy < H; ++sy)
        for (int sx = 0; sx < W; ++sx) {
            int dx = sx, dy = sy;
            switch (orientation) {
            case 2: dx = W - 1 - sx; break;
            case 3: dx = W - 1 - sx; dy = H - 1 - sy; break;
            case 4: dy = H - 1 - sy; break;
            case 5: dx = sy; dy = sx; break;
            // A clockwise quarter turn: in a 3 x 2 photo, the stored top left pixel (0,0) goes to
            // (1,0), the top right of the 2 x 3 result.
            case 6: dx = H - 1 - sy; dy = sx; break;
            case 7: dx = H - 1 - sy; dy = W - 1 - sx; break;
            case 8: dx = sy; dy = W - 1 - sx; break;
            }
            std::memcpy(upright.pixel(dx, dy), stored.pixel(sx, sy), 3);
        }
    return upright;
}

}  // namespace qlstitch
