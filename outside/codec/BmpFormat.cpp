// BMP files as the engine and the image handling library's clients read them: 24 bits a pixel,
// a 14-byte file header and a 40-byte information header, rows padded to four bytes.
#include <new>

#include "CodecFormats.h"
#include "bytes/qlBmpHeader.h"
#include "qlCodec.h"

namespace qlcodec {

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
    qlBmpInfoHeader info;
    info.width = int32_t(rows.width);
    info.height = topDown ? -int32_t(rows.height) : int32_t(rows.height);
    info.bitsPerPixel = 24;
    info.imageSize = uint32_t(imageSize);
    info.xPixelsPerMetre = 2835;  // 72 dots an inch, in dots a metre
    info.yPixelsPerMetre = 2835;
    qlWriteBmpHeaders(uint32_t(file.size()), kPixelsAt, info, file.data());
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
