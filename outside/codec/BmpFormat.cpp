// BMP files as the engine and the image handling library's clients read them: 24 bits a pixel,
// a 14-byte file header and a 40-byte information header, rows padded to four bytes.
#include <new>

#include "CodecFormats.h"
#include "qlCodec.h"

namespace qlcodec {

namespace {

void putLe16(std::vector<uint8_t>& out, size_t at, uint16_t value)
{
    out[at] = uint8_t(value);
    out[at + 1] = uint8_t(value >> 8);
}

void putLe32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = uint8_t(value >> (8 * i));
}

}  // namespace

int32_t EncodeBmp(const RgbRows& rows, bool topDown, std::vector<uint8_t>& file)
{
    constexpr uint32_t kPixelsAt = 54;
    if (rows.width == 0 || rows.height == 0 || rows.width > kLongestSide || rows.height > kLongestSide ||
        rows.rgb.size() != size_t{rows.width} * rows.height * 3)
        return QLCODE_BAD_ARGUMENT;
    const uint64_t stride = (uint64_t{rows.width} * 3 + 3) & ~uint64_t{3};
    const uint64_t imageSize = stride * rows.height;
    if (kPixelsAt + imageSize > UINT32_MAX)
        return QLCODE_TOO_LARGE;
    try {
        file.assign(kPixelsAt + imageSize, 0);
    } catch (const std::bad_alloc&) {
        return QLCODE_NO_MEMORY;
    }
    file[0] = 'B';
    file[1] = 'M';
    putLe32(file, 2, uint32_t(file.size()));
    putLe32(file, 10, kPixelsAt);
    putLe32(file, 14, 40);
    putLe32(file, 18, rows.width);
    putLe32(file, 22, topDown ? uint32_t(-int32_t(rows.height)) : rows.height);
    putLe16(file, 26, 1);
    putLe16(file, 28, 24);
    putLe32(file, 34, uint32_t(imageSize));
    putLe32(file, 38, 2835);  // 72 dots an inch, in dots a metre
    putLe32(file, 42, 2835);
    for (uint32_t y = 0; y < rows.height; ++y) {
        const uint8_t* source = rows.rgb.data() + size_t{y} * rows.width * 3;
        const uint32_t fileRow = topDown ? y : rows.height - 1 - y;
        uint8_t* target = file.data() + kPixelsAt + fileRow * stride;
        for (uint32_t x = 0; x < rows.width; ++x) {
            target[x * 3] = source[x * 3 + 2];
            target[x * 3 + 1] = source[x * 3 + 1];
            target[x * 3 + 2] = source[x * 3];
        }
    }
    return 0;
}

}  // namespace qlcodec
