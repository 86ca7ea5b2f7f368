/*
 * Turns pictures by copying pixels one at a time to a computed place, and reads from Exif data
 * which turn a picture needs. Quarter turns are expressed as orientation values, so both kinds of
 * turning share one mapping. ExifOrientation falls back to 1, which ApplyOrientation answers with
 * an unchanged copy.
 */
#include "image/Orientation.h"

#include <cstring>

#include "bytes/ByteBuffer.h"

namespace platform {

namespace {

// Where the stored pixel (sx, sy) of a W x H picture lands, for each orientation.
struct Placement {
    int dx, dy;
};

// In a 3 x 2 picture with orientation 6, stored (0, 0) lands on (1, 0), the top right of the 2 x 3
// result.
Placement Place(int orientation, int sx, int sy, int W, int H)
{
    switch (orientation) {
    case 2: return {W - 1 - sx, sy};
    case 3: return {W - 1 - sx, H - 1 - sy};
    case 4: return {sx, H - 1 - sy};
    case 5: return {sy, sx};
    case 6: return {H - 1 - sy, sx};
    case 7: return {H - 1 - sy, W - 1 - sx};
    case 8: return {sy, W - 1 - sx};
    default: return {sx, sy};
    }
}

}  // namespace

RgbImage ApplyOrientation(const RgbImage& stored, int orientation)
{
    if (orientation < 2 || orientation > 8)
        return stored;
    const int W = stored.width, H = stored.height;
    const bool swaps = orientation >= 5;
    RgbImage upright;
    upright.Resize(swaps ? H : W, swaps ? W : H);
    for (int sy = 0; sy < H; ++sy)
        for (int sx = 0; sx < W; ++sx) {
            Placement p = Place(orientation, sx, sy, W, H);
            std::memcpy(upright.pixel(p.dx, p.dy), stored.pixel(sx, sy), 3);
        }
    return upright;
}

RgbImage RotateCounterClockwise(const RgbImage& image, int degrees)
{
    // A quarter turn to the left is what Exif orientation 8 undoes, and so on.
    static const int kOrientationOfTurn[4] = {1, 8, 3, 6};
    // Adding 4 keeps the index in range for negative turns: -90 gives -1, then 3, hence
    // orientation 6.
    int quarter = ((degrees / 90) % 4 + 4) % 4;
    return ApplyOrientation(image, kOrientationOfTurn[quarter]);
}

int ExifOrientation(const uint8_t* app1, size_t size)
{
    if (size < 14 || std::memcmp(app1, "Exif\0\0", 6) != 0)
        return 1;
    // The directory offset counts from the TIFF header, so the reader starts there.
    const uint8_t* tiff = app1 + 6;
    ByteReader in(tiff, size - 6);
    uint16_t order = in.BE16();
    bool little = order == 0x4949;
    if (!little && order != 0x4D4D)
        return 1;
    auto u16 = [&]() { return little ? in.LE16() : in.BE16(); };
    auto u32 = [&]() { return little ? in.LE32() : in.BE32(); };
    if (u16() != 42)
        return 1;
    uint32_t ifd = u32();
    if (!in.Seek(ifd))
        return 1;
    unsigned count = u16();
    for (unsigned i = 0; i < count && in.ok(); ++i) {
        uint16_t tag = u16(), type = u16();
        uint32_t components = u32();
        uint16_t value = u16();
        // A 16-bit value fills the first half of its 4-byte field; reading the rest keeps the
        // 12-byte entries aligned.
        u16();
        if (tag == 0x0112 && type == 3 && components >= 1 && in.ok())
            return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

}  // namespace platform
