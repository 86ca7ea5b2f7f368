// Reduction and BMP rotation through the library's exports, against sums worked out here.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "ByteWriter.h"
#include "LbBmpBuffer.h"
#include "LbPlugInFolder.h"
#include "devlibB.h"

using lbtest::MemStream;
using lbtest::PlugInFolder;
using qltest::Bytes;
using qltest::ByteWriter;

namespace {

// The plug-in list is empty: reduction and rotation run without a parse or codec bundle. The BMP
// buffer test at the end does not use the folder and calls its function directly.
PlugInFolder& Folder()
{
    static PlugInFolder folder({});
    return folder;
}

// The bit depths and the colour flag stay zero, so a test that needs them sets them itself.
qlBaseViewProperties View(uint8_t kind, uint16_t width, uint16_t height)
{
    qlBaseViewProperties v{};
    v.imageKind = kind;
    v.width = width;
    v.height = height;
    v.xResolution = v.yResolution = 72;
    return v;
}

// Writes a complete 24-bit BMP from R, G, B rows given from the top; with topDown false the same
// picture is stored from its last row up.
Bytes TopDownBmp(int32_t width, int32_t height, const Bytes& rgbRows, bool topDown = true)
{
    // Rows are padded to a multiple of four bytes: two pixels take 6 and fill 8.
    const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u;
    ByteWriter w;
    w.text("BM").u32(54 + stride * height).u32(0).u32(54);
    // A top-down file has its height negated; the cast keeps the bit pattern of the signed value.
    w.u32(40).u32(uint32_t(width)).u32(uint32_t(topDown ? -height : height)).u16(1).u16(24).u32(0);
    w.u32(stride * height).u32(2835).u32(2835).u32(0).u32(0);
    for (int32_t fileRow = 0; fileRow < height; ++fileRow) {
        // In a bottom-up file, file row 0 is picture row height - 1.
        const int32_t row = topDown ? fileRow : height - 1 - fileRow;
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* p = &rgbRows[(size_t(row) * width + x) * 3];
            w.u8(p[2]).u8(p[1]).u8(p[0]);
        }
        w.zeros(stride - uint32_t(width) * 3);
    }
    return w.take();
}

// The pixel (x, y) of a 24-bit BMP, as R, G, B.
std::array<uint8_t, 3> PixelOf(const Bytes& bmp, int32_t x, int32_t y)
{
    int32_t width, height;
    std::memcpy(&width, &bmp[18], 4);
    std::memcpy(&height, &bmp[22], 4);
    const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u;
    // The sign of the height decides how y maps to a file row, so callers name picture coordinates
    // for either order.
    const int32_t fileRow = height < 0 ? y : height - 1 - y;
    const uint8_t* p = &bmp[54 + size_t(fileRow) * stride + size_t(x) * 3];
    return {p[2], p[1], p[0]};
}

TEST(LbReduction, HalvingFiltersOneTwoOneInBothDirections)
{
    // The fill below gives all 72 samples different values, because 37 and 251 share no factor, so
    // a sample taken from the wrong place changes the sums.
    Bytes rows(6 * 4 * 3);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = uint8_t((i * 37 + 11) % 251);
    auto reduce = Folder().Function<decltype(&QLDevelopReduction)>("QLDevelopReduction");
    MemStream source(rows);
    MemStream destination;
    qlDevBReduction args{source.get(), View(4, 6, 4), destination.get(), View(4, 3, 2)};
    ASSERT_EQ(reduce(args), 0);
    const Bytes out = destination.Bytes();
    ASSERT_EQ(out.size(), 3u * 2 * 3);
    auto at = [&](int x, int y, int k) { return int(rows[(size_t(y) * 6 + x) * 3 + k]); };
    // Output column k weighs source columns 2k, 2k + 1 and 2k + 2 by 1, 2, 1. For k = 2 the third
    // would be column 6, outside the row, so the last two are averaged. The first sample has 11,
    // 122 and 233: (11 + 244 + 233) >> 2 = 122.
    auto horizontal = [&](int k, int y, int c) {
        return k < 2 ? (at(2 * k, y, c) + 2 * at(2 * k + 1, y, c) + at(2 * k + 2, y, c)) >> 2
                     : (at(4, y, c) + at(5, y, c)) >> 1;
    };
    for (int y = 0; y < 2; ++y)
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 3; ++c) {
                // The columns are filtered and rounded down first, then the rows; one combined sum
                // could round differently. Output row 0 uses source rows 0 to 2 and row 1 uses
                // rows 1 to 3, which stays inside the four rows.
                const int expected = (horizontal(k, y, c) + 2 * horizontal(k, y + 1, c) + horizontal(k, y + 2, c)) >> 2;
                EXPECT_EQ(out[(size_t(y) * 3 + k) * 3 + c], expected) << y << " " << k << " " << c;
            }
}

TEST(LbReduction, RefusesEnlargingZeroAndUnknownKinds)
{
    auto reduce = Folder().Function<decltype(&QLDevelopReduction)>("QLDevelopReduction");
    MemStream source(Bytes(12 * 3, 1));
    MemStream destination;
    // A width of 5 from 4 would enlarge and is refused with 96, as is a width of zero; an unknown
    // kind on either side gives 7.
    EXPECT_EQ(reduce({source.get(), View(4, 4, 3), destination.get(), View(4, 5, 3)}), 96);
    EXPECT_EQ(reduce({source.get(), View(4, 4, 3), destination.get(), View(4, 0, 3)}), 96);
    EXPECT_EQ(reduce({source.get(), View(9, 4, 3), destination.get(), View(4, 2, 2)}), 7);
    EXPECT_EQ(reduce({source.get(), View(4, 4, 3), destination.get(), View(9, 2, 2)}), 7);
}

TEST(LbRotateBmp, QuarterTurnsOfTopDownAndBottomUpFiles)
{
    // Only red differs between the four pixels, so comparing the first channel is enough to tell
    // them apart.
    const Bytes abcd = {10, 0, 0, 20, 0, 0, 30, 0, 0, 40, 0, 0};  // a b / c d
    auto rotate = Folder().Function<decltype(&QLDevelopRotateBMP)>("QLDevelopRotateBMP");
    for (bool topDown : {true, false}) {
        // The pictures are listed row by row. Rotation 1 turns clockwise, so c = 30 moves to the
        // top left; 3 turns the other way and 2 is the half turn.
        struct Case {
            int16_t rotation;
            uint8_t picture[4];
        } cases[] = {{1, {30, 10, 40, 20}}, {3, {20, 40, 10, 30}}, {2, {40, 30, 20, 10}}, {0, {10, 20, 30, 40}}};
        for (const Case& c : cases) {
            MemStream source(TopDownBmp(2, 2, abcd, topDown));
            MemStream destination;
            ASSERT_EQ(rotate(source.get(), destination.get(), c.rotation), 0);
            const Bytes out = destination.Bytes();
            int32_t height;
            std::memcpy(&height, &out[22], 4);
            // The rotated file keeps the row order of its source, seen in the sign of the height.
            EXPECT_EQ(height < 0, topDown);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(PixelOf(out, i % 2, i / 2)[0], c.picture[i]) << topDown << " " << c.rotation << " " << i;
        }
    }
}

}  // namespace

namespace {

TEST(LbBmpBuffer, RowsOfAMemoryStreamBecomeABmpAndShortBuffersAreRefused)
{
    MemStream rows(Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    MemStream out;
    qlBaseViewProperties d = View(14, 2, 2);
    d.bitsPerSample = 8, d.bitsPerPixel = 24, d.isColour = 1;
    ASSERT_EQ(devlibb::qlWriteBufferAsBmp(rows.get(), &d, out.get()), 0);
    const Bytes bmp = out.Bytes();
    // Two pixels take 6 bytes, padded to 8, so two rows add 16 to the 54 header bytes.
    ASSERT_EQ(bmp.size(), 54u + 2 * 8);
    EXPECT_EQ(PixelOf(bmp, 1, 1), (std::array<uint8_t, 3>{10, 11, 12}));
    // Three rows need 18 bytes and the stream has 12.
    d.height = 3;
    EXPECT_EQ(devlibb::qlWriteBufferAsBmp(rows.get(), &d, out.get()), 96);
    // The height is still too large here, so the answer 7 also fixes that the kind is judged
    // before the buffer length.
    d.imageKind = 4;
    EXPECT_EQ(devlibb::qlWriteBufferAsBmp(rows.get(), &d, out.get()), 7);
}

}  // namespace
