/*
 * Lets callers use stream records whose callbacks may be missing, move exact byte counts through
 * callbacks that transfer in pieces, and turn or resize packed three-channel pixels. The stream
 * helpers clear the status first and leave the outcome there. The pixel helpers are independent of
 * them, keep no state and do nothing when a pointer is null or a size is not positive.
 */
#include "LbStreamCalls.h"

#include <algorithm>
#include <cmath>

#include "memory/qlHandleMemory.h"

namespace devlibb {

int32_t qlStreamOpen(qllStream* stream, uint16_t mode, qllStatus* status)
{
    *status = 0;
    // Here the return value is the mode while the status is 0, so success has to be read from
    // *status.
    if (stream == nullptr || stream->open == nullptr)
        return mode;
    stream->open(stream->context, mode, status);
    return *status;
}

void qlStreamClose(qllStream* stream, qllStatus* status)
{
    *status = 0;
    if (stream != nullptr && stream->close != nullptr)
        stream->close(stream->context, status);
}

int32_t qlStreamProgress(qllStream* stream, uint16_t code, qllStatus* status)
{
    *status = 0;
    if (stream == nullptr || stream->progress == nullptr)
        return code;
    stream->progress(stream->context, code, status);
    return *status;
}

// The callback gets the bytes still wanted in n and writes back how many it delivered: for 100
// bytes, answers of 60 and 40 finish in two rounds. A count of 0 succeeds without touching the
// stream, even a null one.
void qlReadExact(qllStream* stream, void* buffer, uint32_t count, int32_t base, qllStatus* status)
{
    *status = 0;
    auto* at = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        if (stream == nullptr || stream->read == nullptr) {
            *status = base | 0xA7;
            return;
        }
        uint32_t n = count;
        stream->read(stream->context, at, &n, status);
        if (*status != 0)
            return;
        if (n == 0 || n > count) {
            *status = base | 0xA7;
            return;
        }
        count -= n;
        at += n;
    }
}

void qlWriteExact(qllStream* stream, const void* buffer, uint32_t count, int32_t base, qllStatus* status)
{
    *status = 0;
    auto* at = static_cast<const uint8_t*>(buffer);
    while (count > 0) {
        if (stream == nullptr || stream->write == nullptr) {
            *status = base | 0xA8;
            return;
        }
        uint32_t n = count;
        stream->write(stream->context, at, &n, status);
        if (*status != 0)
            return;
        // More than asked is refused too, since subtracting it would wrap the unsigned count.
        if (n == 0 || n > count) {
            *status = base | 0xA8;
            return;
        }
        count -= n;
        at += n;
    }
}

uint32_t qlGetBlockSize(const void* block)
{
    return qlMemSize(block);
}

// The two buffers must not overlap. For the quarter turns the destination is height pixels wide:
// an image 3 wide and 2 high turned by 1 becomes 2 wide and 3 high, and its first pixel comes from
// source row 1, column 0; turned by 3 it comes from row 0, column 2.
void qlRotateRgb(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height, int16_t turn)
{
    if (source == nullptr || destination == nullptr || width <= 0 || height <= 0)
        return;
    const size_t w = size_t(width);
    const size_t h = size_t(height);
    auto put = [&](size_t dRow, size_t dCol, size_t dWidth, size_t sRow, size_t sCol) {
        const uint8_t* s = source + (sRow * w + sCol) * 3;
        uint8_t* d = destination + (dRow * dWidth + dCol) * 3;
        d[0] = s[0], d[1] = s[1], d[2] = s[2];
    };
    switch (turn) {
    case 1:
        for (size_t i = 0; i < w; ++i)
            for (size_t e = 0; e < h; ++e)
                put(i, e, h, h - 1 - e, i);
        break;
    case 2:
        for (size_t i = 0; i < h; ++i)
            for (size_t e = 0; e < w; ++e)
                put(i, e, w, h - 1 - i, w - 1 - e);
        break;
    case 3:
        for (size_t i = 0; i < w; ++i)
            for (size_t e = 0; e < h; ++e)
                put(i, e, h, e, w - 1 - i);
        break;
    default:
        for (size_t i = 0; i < h; ++i)
            for (size_t e = 0; e < w; ++e)
                put(i, e, w, i, e);
        break;
    }
}

namespace {

template <class Sample, class Accumulator>
void Resample(Sample* destination, int32_t dw, int32_t dh, const Sample* source, int32_t sw, int32_t sh,
              int32_t top)
{
    if (destination == nullptr || source == nullptr || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return;
    // Taken from the widths alone and used for rows as well; dh only says how many rows to
    // produce. From 400 to 100 wide the step is 4, so row 10 reads source row 40.
    const float step = float(sw) / float(dw);
    Accumulator y = 0;
    for (int32_t r = 0; r < dh; ++r, y += step) {
        const int32_t yi = std::min(int32_t(std::floor(y)), sh - 1);
        const Accumulator fy = y - Accumulator(yi);
        // At the last row or column the neighbour is the pixel itself, so its differences are zero
        // and a fraction that grows past 1 has no effect.
        const int32_t lower = std::min(yi + 1, sh - 1);
        Accumulator x = 0;
        for (int32_t c = 0; c < dw; ++c, x += step) {
            const int32_t xi = std::min(int32_t(std::floor(x)), sw - 1);
            const Accumulator fx = x - Accumulator(xi);
            const int32_t right = std::min(xi + 1, sw - 1);
            for (int k = 0; k < 3; ++k) {
                const Accumulator p00 = source[(size_t(yi) * sw + xi) * 3 + k];
                const Accumulator p01 = source[(size_t(yi) * sw + right) * 3 + k];
                const Accumulator p10 = source[(size_t(lower) * sw + xi) * 3 + k];
                const Accumulator p11 = source[(size_t(lower) * sw + right) * 3 + k];
                // With fx and fy 0.5 and samples 10, 20 above 30, 60 this is 5 + 5 + 10 + 10 = 30,
                // their mean.
                const Accumulator v =
                    (p00 + p11 - p01 - p10) * fx * fy + (p01 - p00) * fx + (p10 - p00) * fy + p00;
                // Fractions are cut, not rounded: 200.9 gives 200.
                const int64_t whole = int64_t(std::trunc(v));
                destination[(size_t(r) * dw + c) * 3 + k] = Sample(std::clamp<int64_t>(whole, 0, top));
            }
        }
    }
}

}  // namespace

void qlResample12BitRgb(uint16_t* destination, int32_t dw, int32_t dh, const uint16_t* source, int32_t sw,
                        int32_t sh)
{
    Resample<uint16_t, double>(destination, dw, dh, source, sw, sh, 4095);
}

void qlResample8BitRgb(uint8_t* destination, int32_t dw, int32_t dh, const uint8_t* source, int32_t sw, int32_t sh)
{
    Resample<uint8_t, float>(destination, dw, dh, source, sw, sh, 255);
}

}  // namespace devlibb
