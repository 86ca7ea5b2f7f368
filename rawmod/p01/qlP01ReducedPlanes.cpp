/*
 * Reduces a colour-filter mosaic to four planes at one sixth of its size, one channel at a time.
 * VkfPlay_ReducePlanes calls VkfPlay_ReducePlane for each channel, which works in two passes
 * joined by a memory stream. The first turns six mosaic rows into two intermediate rows through
 * the taps grid and VkfPlay_Box2x2; the second reads them back and halves them again. The second
 * pass finds its rows by offset, so the first has to write them in order.
 */
#include "qlP01ReducedPlanes.h"

#include <cstring>
#include <vector>

#include "memory/qlHandleMemory.h"
#include "qlP01Status.h"
#include "streams/qlStreams.h"

namespace p01 {

namespace {

// The taps of a position of the 3/4 grid (0, 3/4, 3/2, 9/4 of a sample step) over two samples,
// and the shift of their total.
struct Taps {
    int32_t first, second, shift;
};
// A value is (first * s0 + second * s1) >> shift. Position 3/4 lies nearer the second sample, so
// its taps are 1 and 3 with shift 2: samples 100 and 200 give (100 + 600) >> 2 = 175.
constexpr Taps kGrid[4] = {{1, 0, 0}, {1, 3, 2}, {1, 1, 1}, {3, 1, 2}};
// The start of each position's pair within a group of three samples.
constexpr int kPairStart[4] = {0, 0, 1, 2};

// Work memory of one channel, released on every way out of VkfPlay_ReducePlane. Each allocation
// can fail on its own, so ok() has to be asked before the pointers are used.
struct Buffers {
    explicit Buffers(size_t width, size_t n)
        : block(static_cast<uint16_t*>(qlAllocMem(uint32_t(7 * width * 2)))),
          resampled(static_cast<uint16_t*>(qlAllocMem(uint32_t(16 * n * 2)))),
          boxed(static_cast<uint16_t*>(qlAllocMem(uint32_t(4 * n * 2)))),
          rows(static_cast<uint16_t*>(qlAllocMem(uint32_t(8 * n * 2 + 2))))
    {
    }
    ~Buffers()
    {
        qlFreeMem(block);
        qlFreeMem(resampled);
        qlFreeMem(boxed);
        qlFreeMem(rows);
    }
    bool ok() const { return block && resampled && boxed && rows; }
    uint16_t* block;
    uint16_t* resampled;  // four rows of 4n
    uint16_t* boxed;      // two rows of 2n
    uint16_t* rows;       // four intermediate rows of 2n
};

// A failed seek skips the read. wholeNeeded decides whether a short read counts as a failure; the
// missing tail is zeroed either way.
bool readAt(qllStream* s, uint32_t byte, void* to, uint32_t bytes, bool wholeNeeded)
{
    qllStatus status = 0;
    s->seek(s->context, QLL_SEEK_START, int32_t(byte), &status);
    uint32_t got = bytes;
    if (!status)
        s->read(s->context, to, &got, &status);
    if (status)
        return false;
    if (got < bytes) {
        // Past the end of the plane: what is there, and zeros rather than an earlier block's rows.
        std::memset(static_cast<uint8_t*>(to) + got, 0, bytes - got);
        return !wholeNeeded;
    }
    return true;
}

}  // namespace

// Output rows follow each other at a / 2 samples; an odd last column or row is dropped.
int32_t VkfPlay_Box2x2(const uint16_t* const* rows, uint16_t* out, int32_t a, int32_t b)
{
    for (int32_t k = 0; 2 * k + 1 < b; ++k) {
        const uint16_t* r = rows[2 * k];
        const uint16_t* q = rows[2 * k + 1];
        for (int32_t i = 0; 2 * i + 1 < a; ++i)
            out[size_t(k) * size_t(a / 2) + size_t(i)] =
                uint16_t((uint32_t(r[2 * i]) + r[2 * i + 1] + q[2 * i] + q[2 * i + 1]) >> 2);
    }
    return 0;
}

// Six mosaic samples in a row hold three of one channel, which become four on the 3/4 grid, two
// after boxing and one after the last filter. With W = 600, n is 100 and an intermediate row has
// 200 samples.
int32_t VkfPlay_ReducePlane(qllStream* plane, qlAwbGeometry full, qlAwbGeometry reduced, uint16_t* out, int channel)
{
    const uint32_t W = full.sensorWidth, H = full.sensorHeight;
    const uint32_t n = W / 6, m = H / 6, stride = reduced.sensorWidth;
    if (n < 2 || m < 2)
        return P01_BAD_ARGUMENT;
    // Where the channel first occurs as (row, column): channel 3 at (0, 1), 2 at (0, 0), 0 at (1,
    // 1) and 1 at (1, 0).
    const uint32_t rowOffset = channel == 1 || channel == 0 ? 1 : 0;
    const uint32_t columnOffset = channel == 3 || channel == 0 ? 1 : 0;
    Buffers b(W, n);
    if (!b.ok())
        return P01_WORK_MEMORY;
    qllStatus status = 0;
    plane->open(plane->context, QLL_OPEN_READ, &status);
    if (status)
        return status;
    qllStream* middle = qlCreateStepMemStream(0x100000, QLL_PROGRESS_NONE, nullptr, "reduced rows");
    if (!middle) {
        qllStatus ignored = 0;
        plane->close(plane->context, &ignored);
        return P01_WORK_MEMORY;
    }
    middle->open(middle->context, QLL_OPEN_WRITE, &status);
    // Cleans up the intermediate stream only; a return from within pass 1 has to close plane
    // first.
    const auto finish = [&](int32_t result) {
        qllStatus ignored = 0;
        middle->close(middle->context, &ignored);
        qlDisposeMemStream(middle, 1);
        return result;
    };

    // Pass 1: seven rows a block, the channel's samples resampled on the 3/4 grid and boxed.
    for (uint32_t k = 0; k < m; ++k) {
        // The last block reaches past row 6m, so a short read is accepted here. With H = 6m the
        // zeros enter only intermediate row 2m - 1, which pass 2 does not read.
        const uint32_t first = ((6 * k + rowOffset) * W + columnOffset) * 2;
        if (!readAt(plane, first, b.block, 7 * W * 2, false)) {
            qllStatus ignored = 0;
            plane->close(plane->context, &ignored);
            return finish(P01_WORK_READ_FAILED);
        }
        const auto s = [&](int j, uint32_t x) { return int32_t(b.block[size_t(2 * j) * W + 2 * x]); };
        for (int row = 0; row < 4; ++row) {
            const Taps& v = kGrid[row];
            const int j0 = kPairStart[row];
            for (uint32_t g = 0; g < n; ++g)
                for (int pos = 0; pos < 4; ++pos) {
                    const Taps& h = kGrid[pos];
                    const uint32_t x0 = 3 * g + uint32_t(kPairStart[pos]);
                    int32_t sum = v.first * (h.first * s(j0, x0) + h.second * s(j0, x0 + 1));
                    if (v.second)
                        sum += v.second * (h.first * s(j0 + 1, x0) + h.second * s(j0 + 1, x0 + 1));
                    // Both shifts are applied together, so the sum is truncated once, not once for
                    // each direction.
                    b.resampled[size_t(row) * 4 * n + 4 * g + uint32_t(pos)] = uint16_t(sum >> (v.shift + h.shift));
                }
        }
        const uint16_t* rows[4] = {b.resampled, b.resampled + 4 * n, b.resampled + 8 * n, b.resampled + 12 * n};
        VkfPlay_Box2x2(rows, b.boxed, int32_t(4 * n), 4);
        uint32_t put = 8 * n;
        middle->write(middle->context, b.boxed, &put, &status);
        if (status || put != 8 * n) {
            qllStatus ignored = 0;
            plane->close(plane->context, &ignored);
            return finish(status ? status : P01_SHORT_READ);
        }
    }
    qllStatus ignored = 0;
    plane->close(plane->context, &ignored);
    middle->close(middle->context, &ignored);
    middle->open(middle->context, QLL_OPEN_READ, &status);

    // Pass 2: the intermediate rows (2m of 2n) filtered down once more.
    const uint32_t rowBytes = 4 * n;
    uint16_t* t = b.rows;
    if (!readAt(middle, 0, t, 2 * rowBytes, true))
        return finish(P01_SHORT_READ);
    // The first output row has no intermediate row above it for the four-tap kernel, so it takes
    // the plain 2 x 2 mean of rows 0 and 1.
    for (uint32_t i = 0; i + 1 < n; ++i)
        out[i] = uint16_t((uint32_t(t[2 * i]) + t[2 * i + 1] + t[2 * n + 2 * i] + t[2 * n + 2 * i + 1]) >> 2);
    static constexpr int32_t kKernel[4] = {1, 3, 3, 1};
    for (uint32_t r = 1; r + 1 < m; ++r) {
        // Output row r covers intermediate rows 2r and 2r + 1 and needs one more on each side:
        // rows 1 to 4 for r = 1.
        if (!readAt(middle, (2 * r - 1) * rowBytes, t, 4 * rowBytes, true))
            return finish(P01_SHORT_READ);
        const auto U = [&](int row, uint32_t col) { return int32_t(t[size_t(row) * 2 * n + col]); };
        uint16_t* o = out + size_t(r) * stride;
        // Column 0 has no left neighbour, so only the vertical kernel applies, over two columns;
        // the weights total 2 * 8 = 16, hence the shift by 4.
        o[0] = uint16_t((U(0, 0) + U(0, 1) + 3 * (U(1, 0) + U(1, 1) + U(2, 0) + U(2, 1)) + U(3, 0) + U(3, 1)) >> 4);
        for (uint32_t i = 1; i + 1 < n; ++i) {
            int32_t sum = 0;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    sum += kKernel[y] * kKernel[x] * U(y, 2 * i - 1 + uint32_t(x));
            // The kernel totals 8 each way, 64 in all, so a flat area keeps its level.
            o[i] = uint16_t(sum >> 6);
        }
    }
    return finish(0);
}

int32_t VkfPlay_ReducePlanes(qllStream* plane, qlAwbGeometry full, qlAwbGeometry reduced, uint16_t* cache)
{
    const size_t area = size_t(reduced.sensorWidth) * reduced.sensorHeight;
    const int channels[4] = {3, 2, 0, 1};
    // The first failure ends the loop; planes finished before it stay in the cache.
    for (int k = 0; k < 4; ++k)
        if (const int32_t s = VkfPlay_ReducePlane(plane, full, reduced, cache + size_t(k) * area, channels[k]))
            return s;
    return 0;
}

}  // namespace p01
