#include "OversizedImages.h"

#include <algorithm>

#include "JpegWriter.h"

namespace qltest {

Bytes OversizedBmp(uint32_t width, uint32_t height, size_t pixelBytes)
{
    const uint64_t stride = (uint64_t(width) * 3 + 3) / 4 * 4;
    const uint64_t declared = 54 + stride * height;
    ByteWriter w(Endian::Little);
    w.text("BM").u32(uint32_t(declared)).u32(0).u32(54);
    w.u32(40).u32(width).u32(height).u16(1).u16(24);
    w.u32(0).u32(0).u32(2835).u32(2835).u32(0).u32(0);
    for (size_t i = 0; i < pixelBytes; ++i)
        w.u8(uint8_t(i * 37));
    return w.data();
}

Bytes OversizedTiff(uint32_t width, uint32_t height, size_t stripBytes, uint16_t compression)
{
    // Header, then the IFD at 8, then its out-of-line values and the strip.
    const uint16_t entries = 10;
    const uint32_t ifdEnd = 8 + 2 + entries * 12 + 4;
    const uint32_t bitsAt = ifdEnd, stripAt = ifdEnd + 6;
    const uint64_t wholeStrip = uint64_t(width) * height * 3;
    ByteWriter w(Endian::Little);
    w.text("II").u16(42).u32(8);
    w.u16(entries);
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        w.u16(tag).u16(type).u32(count);
        if (type == 3 && count == 1)
            w.u16(uint16_t(value)).u16(0);
        else
            w.u32(value);
    };
    entry(256, 4, 1, width);                   // ImageWidth
    entry(257, 4, 1, height);                  // ImageLength
    entry(258, 3, 3, bitsAt);                  // BitsPerSample, 8 8 8 out of line
    entry(259, 3, 1, compression);             // Compression
    entry(262, 3, 1, 2);                       // PhotometricInterpretation: RGB
    entry(273, 4, 1, stripAt);                 // StripOffsets
    entry(277, 3, 1, 3);                       // SamplesPerPixel
    entry(278, 4, 1, height);                  // RowsPerStrip: one strip
    entry(279, 4, 1, compression == 1 ? uint32_t(std::min<uint64_t>(wholeStrip, 0xFFFFFFFFu))
                                      : uint32_t(stripBytes));  // StripByteCounts
    entry(284, 3, 1, 1);                       // PlanarConfiguration: contiguous
    w.u32(0);                                  // no next IFD
    w.u16(8).u16(8).u16(8);
    if (compression == 5) {
        // LZW: a Clear code then the end-of-information code, 9 bits each, then nothing.
        w.u8(0x80).u8(0x00).u8(0x20);
        for (size_t i = 3; i < stripBytes; ++i)
            w.u8(0);
    } else {
        for (size_t i = 0; i < stripBytes; ++i)
            w.u8(uint8_t(i * 53));
    }
    return w.data();
}

void PatchJpegFrameSize(Bytes& jpeg, uint16_t width, uint16_t height)
{
    for (size_t i = 2; i + 9 < jpeg.size();) {
        if (jpeg[i] != 0xFF)
            return;
        const uint8_t marker = jpeg[i + 1];
        const size_t length = size_t(jpeg[i + 2]) << 8 | jpeg[i + 3];
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            // Length, precision, then the height and the width, big-endian.
            jpeg[i + 5] = uint8_t(height >> 8), jpeg[i + 6] = uint8_t(height);
            jpeg[i + 7] = uint8_t(width >> 8), jpeg[i + 8] = uint8_t(width);
            return;
        }
        i += 2 + length;
    }
}

Bytes OversizedJpeg(uint16_t width, uint16_t height, size_t padding)
{
    Bytes jpeg = encodeJpeg(16, 16, 3, true, 85);
    PatchJpegFrameSize(jpeg, width, height);
    jpeg.resize(jpeg.size() + padding, 0);
    return jpeg;
}

Bytes OversizedPict(int16_t width, int16_t height)
{
    ByteWriter w(Endian::Big);
    w.u16(0);                                             // picture size: unused for version 2
    w.u16(0).u16(0).u16(uint16_t(height)).u16(uint16_t(width));  // frame: top, left, bottom, right
    w.u16(0x0011).u16(0x02FF);                            // version opcode, version 2
    w.u16(0x0C00);                                        // header opcode
    w.u16(0xFFFE).u16(0);                                 // extended version 2 header
    w.u32(0x00480000).u32(0x00480000);                    // 72 dpi both ways
    w.u16(0).u16(0).u16(uint16_t(height)).u16(uint16_t(width));  // source rectangle
    w.u32(0);                                             // reserved
    w.u16(0x00FF);                                        // end of picture
    return w.data();
}

}  // namespace qltest
