/*
 * Extends the image into the plane's margins by copying rows and samples mirrored about the edges
 * of the active area. One line buffer carries all the work: the rows above and below are copied
 * first, then every row is read, its two ends filled, and written back. A failed read or write
 * ends the run at once, with the buffer released and the rows already written left as they are.
 */
#include "qlP01Margins.h"

#include <algorithm>

#include "qlP01Status.h"
#include "module/qlStreamAt.h"
#include "qlP01WorkBuffers.h"

namespace p01 {

namespace {

struct RowAccess {
    qllStream* s;
    uint32_t width;

    int32_t read(uint32_t row, uint16_t* line) const
    {
        return qlReadAt(s, row * width * 2, line, width * 2, P01_WORK_READ_FAILED);
    }
    // A short write would leave the margin row holding an earlier develop's samples.
    int32_t write(uint32_t row, const uint16_t* line) const
    {
        return qlWriteAt(s, row * width * 2, line, width * 2, P01_SHORT_READ);
    }
};

}  // namespace

int32_t VkfPlay_MirrorMargins(const qlAwbGeometry* g, const qlP01DevelopInfo*, qllStream* plane)
{
    const uint32_t W = g->sensorWidth, H = g->sensorHeight;
    const uint32_t L = g->activeLeft, T = g->activeTop;
    const uint32_t E = T + g->activeHeight, R = L + g->activeWidth;
    VkfPlay_BufferRegistry registry;
    VkfPlay_OpenStreams opened;
    VkfPlay_StreamGuard guard;
    VkfPlay_InitRegistry(&registry);
    VkfPlay_InitStreamGuard(&guard, &opened);
    void* block = nullptr;
    int32_t status = 0;
    VkfPlay_AllocBuffer(int32_t(W * 2), &block, &status);
    if (status) {
        VkfPlay_ReleaseAll(&guard, &registry, &status);
        // The release has overwritten status, so a fixed code is returned.
        return P01_BUFFER_MEMORY;
    }
    VkfPlay_RegisterBuffer(&registry, block);
    auto* line = static_cast<uint16_t*>(block);
    const auto stop = [&](int32_t s) {
        int32_t released = 0;
        VkfPlay_ReleaseAll(&guard, &registry, &released);
        return s;
    };
    plane->open(plane->context, QLL_OPEN_READ_WRITE, &status);
    if (status)
        return stop(status);
    const RowAccess rows{plane, W};
    // The mirror sources stay on the plane even for an area that touches its border.
    const auto mirrored = [](int64_t v, uint32_t n) { return uint32_t(std::clamp<int64_t>(v, 0, int64_t(n) - 1)); };
    // Unless clamped, 2T - r has the parity of r, so the colour pattern continues: with T = 4, row
    // 3 takes row 5 and row 0 takes row 8.
    for (uint32_t r = 0; r < T && r < H; ++r) {
        if (const int32_t s = rows.read(mirrored(2 * int64_t(T) - r, H), line))
            return stop(s);
        if (const int32_t s = rows.write(r, line))
            return stop(s);
    }
    // Row E is its own mirror and is written back unchanged; row E + 1 takes row E - 1.
    for (uint32_t r = E; r < H; ++r) {
        if (const int32_t s = rows.read(mirrored(2 * int64_t(E) - r, H), line))
            return stop(s);
        if (const int32_t s = rows.write(r, line))
            return stop(s);
    }
    // Must follow the row copies: it also covers the margin rows, whose corners so far hold
    // whatever lay in the side margins of their source rows.
    for (uint32_t n = 0; n < H; ++n) {
        if (const int32_t s = rows.read(n, line))
            return stop(s);
        for (uint32_t c = 0; c < L && c < W; ++c)
            line[c] = line[mirrored(2 * int64_t(L) - c, W)];
        for (uint32_t c = R; c < W; ++c)
            line[c] = line[mirrored(2 * int64_t(R) - c, W)];
        if (const int32_t s = rows.write(n, line))
            return stop(s);
    }
    qllStatus closed = 0;
    plane->close(plane->context, &closed);
    int32_t released = 0;
    VkfPlay_ReleaseAll(&guard, &registry, &released);
    // A failed close outranks a failed release.
    return closed ? closed : released;
}

}  // namespace p01
