/*
 * Reduces a 3-byte-per-pixel image to a thumbnail and writes it to a stream row by row. The whole
 * thumbnail is made before the stream is opened, so bad sizes or lack of memory return with the
 * stream untouched.
 */
#include "develop/qlThumbnail.h"

#include <algorithm>
#include <memory>

#include "develop/qlDevelopGeometry.h"
#include "memory/qlHandleMemory.h"
#include "qlRawModStatus.h"

namespace {

constexpr int32_t kRowBytes = QL_THUMB_WIDTH * 3;

struct BlockFree {
    void operator()(uint8_t* p) const { qlFreeMem(p); }
};

// The sampled position stays one inside the image, so that the 3 x 3 mean has all its pixels
// also when the image is not 4:3 (the one step follows the width).
int32_t sampled(int32_t i, int32_t step, int32_t size)
{
    // At width 1600 the step is 2560, so column 159 samples 1590 and column 0 moves from 0 to 1.
    // With height 900, row 119 would sample 1190 and is held at 898.
    return std::clamp(int32_t((int64_t(i) * step) / 256), 1, size - 2);
}

}  // namespace

int32_t qlWriteThumbnail(const uint8_t* pixels, int32_t width, int32_t height, qllStream* out)
{
    // Below 3 the upper limit in sampled would fall under its lower limit of 1.
    if (!pixels || width < 3 || height < 3)
        return QL_RAW_BAD_SETTING;
    if (!out || !out->open || !out->write || !out->close)
        return QL_RAW_MISSING;
    std::unique_ptr<uint8_t, BlockFree> thumb(
        static_cast<uint8_t*>(qlAllocBlock(uint32_t(QL_THUMB_WIDTH * QL_THUMB_HEIGHT * 3))));
    if (!thumb)
        return QL_RAW_NO_MEMORY;
    const int32_t step = int32_t((int64_t(width) * 256) / QL_THUMB_WIDTH);
    for (int32_t y = 0; y < QL_THUMB_HEIGHT; ++y) {
        const int32_t row = sampled(y, step, height);
        for (int32_t x = 0; x < QL_THUMB_WIDTH; ++x) {
            const int32_t column = sampled(x, step, width);
            for (int32_t c = 0; c < 3; ++c) {
                int32_t sum = 0;
                for (int32_t dy = -1; dy <= 1; ++dy)
                    for (int32_t dx = -1; dx <= 1; ++dx)
                        sum += pixels[(size_t(row + dy) * size_t(width) + size_t(column + dx)) * 3 + size_t(c)];
                // Nine values of 255 sum to 2295, and a ninth of that is 255, so the mean fits a
                // byte.
                thumb.get()[size_t(y) * kRowBytes + size_t(x) * 3 + size_t(c)] = uint8_t(sum / 9);
            }
        }
    }
    qllStatus status = 0;
    out->open(out->context, QLL_OPEN_WRITE, &status);
    for (int32_t y = 0; y < QL_THUMB_HEIGHT && status == 0; ++y) {
        // Passed by pointer, so it is set afresh for each row.
        uint32_t length = kRowBytes;
        out->write(out->context, thumb.get() + size_t(y) * kRowBytes, &length, &status);
    }
    if (status)
        return status;
    out->close(out->context, &status);
    return status;
}
