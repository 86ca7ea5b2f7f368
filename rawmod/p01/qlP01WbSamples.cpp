/*
 * Reduces a small set of mosaic samples to a sum and a count per channel. One source is a window
 * of the plane, read as whole rows in a single block; the other is a packed ten-bit record that is
 * decoded in a local copy. Both clear the results first and pick the channel from the sample's
 * position in the mosaic.
 */
#include "qlP01WbSamples.h"

#include <algorithm>
#include <cstring>

#include "awb/qlClickPatch.h"
#include "memory/qlHandleMemory.h"
#include "module/qlStreamAt.h"
#include "qlP01LineArithmetic.h"
#include "qlP01Status.h"

namespace p01 {

namespace {

constexpr int32_t kWindow = kClickPatchSize;

}  // namespace

int32_t VkfPlay_SampleClickWindow(qllStream* s, int32_t sums[4], int32_t counts[4], const qlAwbGeometry& g,
                                  int32_t clickX, int32_t clickY)
{
    std::fill(sums, sums + 4, 0);
    std::fill(counts, counts + 4, 0);
    const int64_t width = g.sensorWidth;
    // The window from the click, moved onto the plane near its edge; a plane smaller than the
    // window has no place for it.
    qlClickPatch patch{};
    if (!qlPlaceClickPatch(int64_t(g.activeLeft) + clickX, int64_t(g.activeTop) + clickY, width, g.sensorHeight,
                           &patch))
        return P01_BAD_ARGUMENT;
    const int64_t x0 = patch.left, x1 = x0 + kWindow;
    const int64_t y0 = patch.top, y1 = y0 + kWindow;
    const auto rows = uint32_t(y1 - y0);
    // Whole rows are read although only 20 columns count, which makes the window one contiguous
    // read; a plane 2000 samples wide needs 2000 * 2 * 20 = 80000 bytes.
    const uint32_t bytes = uint32_t(width) * 2 * rows;
    auto* buffer = static_cast<uint16_t*>(qlAllocBlock(bytes));
    if (!buffer)
        return P01_BUFFER_MEMORY;
    qllStatus status = 0;
    s->open(s->context, QLL_OPEN_READ, &status);
    if (status) {
        qlFreeMem(buffer);
        return status;
    }
    status = qlReadAt(s, uint32_t(width) * 2 * uint32_t(y0), buffer, bytes, P01_SHORT_READ);
    if (status) {
        // The stream must be closed on this path too, but the read's status is the one reported.
        qllStatus ignored = 0;
        s->close(s->context, &ignored);
        qlFreeMem(buffer);
        return status;
    }
    qllStatus closed = 0;
    s->close(s->context, &closed);
    for (int64_t y = y0; y < y1; ++y)
        for (int64_t x = x0; x < x1; ++x) {
            // The channel depends on the position in the plane, so x and y stay absolute here; the
            // buffer starts at row y0, so only its row index is relative.
            const int c = VkfPlay_ChannelAt(uint32_t(y), uint32_t(x));
            sums[c] += buffer[size_t(y - y0) * size_t(width) + size_t(x)];
            ++counts[c];
        }
    qlFreeMem(buffer);
    return closed;
}

int32_t VkfPlay_SampleWhiteRecord(int32_t sums[4], int32_t counts[4], const uint16_t record[51])
{
    std::fill(sums, sums + 4, 0);
    std::fill(counts, counts + 4, 0);
    uint16_t w[51];
    std::memcpy(w, record, sizeof w);
    const int width = w[1], height = w[2];
    const int columnPhase = w[3] & 1, rowPhase = w[4] & 1;
    // Bytes 12 on, width x height x bits / 8 of them (80 for the accepted record), as 32-bit words.
    const size_t dataWords = std::min<size_t>(size_t(width) * height * w[5] / 8 / 2, 40);
    // The low word of each pair comes first. With the full 40 words the last pair is w[44] and
    // w[45], so the offsets from w[47] on stay undecoded.
    for (size_t i = 0; i + 1 < dataWords; i += 2) {
        const uint32_t v = (uint32_t(w[6 + i]) | uint32_t(w[7 + i]) << 16) ^ kWhiteSampleKey;
        w[6 + i] = uint16_t(v);
        w[7 + i] = uint16_t(v >> 16);
    }
    uint16_t samples[64];
    for (int g = 0; g < 8; ++g) {
        const uint16_t* p = &w[6 + 5 * g];
        uint16_t* s = &samples[8 * g];
        // Five words hold eight ten-bit samples, highest bits first: 0x1234 in p[0] gives 72 for
        // s[0], and its low six bits, 52, become the top of s[1].
        s[0] = uint16_t(p[0] >> 6);
        s[1] = uint16_t(((p[0] & 0x3F) << 4) | (p[1] >> 12));
        s[2] = uint16_t((p[1] >> 2) & 0x3FF);
        s[3] = uint16_t(((p[1] & 3) << 8) | (p[2] >> 8));
        s[4] = uint16_t(((p[2] & 0xFF) << 2) | (p[3] >> 14));
        s[5] = uint16_t((p[3] >> 4) & 0x3FF);
        s[6] = uint16_t(((p[3] & 0xF) << 6) | (p[4] >> 10));
        s[7] = uint16_t(p[4] & 0x3FF);
    }
    // The checks at create hold the record at 8 x 8; a record of another size reads no further.
    for (int r = 0; r < height && r < 8; ++r)
        for (int c = 0; c < width && c < 8; ++c) {
            const int ch = VkfPlay_ChannelAt(uint32_t(r + rowPhase), uint32_t(c + columnPhase));
            ++counts[ch];
            // A sample below its channel's offset adds 0 but is still counted: with an offset of
            // 128, 500 adds 372 and 100 adds nothing.
            sums[ch] += std::max(0, int32_t(samples[r * width + c]) - int32_t(w[47 + ch]));
        }
    for (int ch = 0; ch < 4; ++ch)
        if (counts[ch] == 0)
            return P01_BAD_OUTPUT;
    return 0;
}

}  // namespace p01
