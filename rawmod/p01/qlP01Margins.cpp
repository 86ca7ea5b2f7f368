#include "qlP01Margins.h"

#include <algorithm>
#include <cstring>

#include "develop/qlDevelopWorkers.h"
#include "module/qlStreamAt.h"
#include "qlP01Status.h"
#include "qlP01WorkBuffers.h"
#include "streams/qlStreams.h"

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

// The fewest rows a worker is given: below that a thread costs more than it saves.
constexpr int32_t kMarginRowsInPart = 64;

// The mirror sources stay on the plane even for an area that touches its border.
uint32_t marginSource(int64_t v, uint32_t n)
{
    return uint32_t(std::clamp<int64_t>(v, 0, int64_t(n) - 1));
}

// The columns left and right of the area in one row, in place.
void mirrorColumns(uint16_t* line, uint32_t W, uint32_t L, uint32_t R)
{
    for (uint32_t c = 0; c < L && c < W; ++c)
        line[c] = line[marginSource(2 * int64_t(L) - c, W)];
    for (uint32_t c = R; c < W; ++c)
        line[c] = line[marginSource(2 * int64_t(R) - c, W)];
}

// The same on a plane held whole in memory, in bands of rows on the develop's workers. The rows
// above the area take rows below its top, never one of their own; the rows at or below its end
// take rows above that end, never another of theirs but the row itself, which is left as it is;
// so each group's rows may be copied in any order once the group before is done, and every row's
// columns are its own.
void mirrorInPlace(uint16_t* samples, uint32_t W, uint32_t H, uint32_t L, uint32_t T, uint32_t E, uint32_t R)
{
    const auto row = [&](uint32_t n) { return samples + size_t(n) * W; };
    const auto copyRows = [&](uint32_t from, uint32_t to, uint32_t mirror) {
        if (from >= to)
            return;
        qlSpreadOverWorkers(int32_t(to - from), kMarginRowsInPart, [&](int32_t, int32_t first, int32_t end) {
            for (uint32_t r = from + uint32_t(first); r < from + uint32_t(end); ++r)
                if (const uint32_t source = marginSource(2 * int64_t(mirror) - r, H); source != r)
                    std::memcpy(row(r), row(source), size_t(W) * 2);
        });
    };
    copyRows(0, std::min(T, H), T);
    copyRows(E, H, E);
    qlSpreadOverWorkers(int32_t(H), kMarginRowsInPart, [&](int32_t, int32_t first, int32_t end) {
        for (int32_t n = first; n < end; ++n)
            mirrorColumns(row(uint32_t(n)), W, L, R);
    });
}

// The same through the plane's stream, a row at a time through the line buffer.
int32_t mirrorByRows(qllStream* plane, uint16_t* line, uint32_t W, uint32_t H, uint32_t L, uint32_t T, uint32_t E,
                     uint32_t R)
{
    const RowAccess rows{plane, W};
    for (uint32_t r = 0; r < T && r < H; ++r) {
        if (const int32_t s = rows.read(marginSource(2 * int64_t(T) - r, H), line))
            return s;
        if (const int32_t s = rows.write(r, line))
            return s;
    }
    for (uint32_t r = E; r < H; ++r) {
        if (const int32_t s = rows.read(marginSource(2 * int64_t(E) - r, H), line))
            return s;
        if (const int32_t s = rows.write(r, line))
            return s;
    }
    for (uint32_t n = 0; n < H; ++n) {
        if (const int32_t s = rows.read(n, line))
            return s;
        mirrorColumns(line, W, L, R);
        if (const int32_t s = rows.write(n, line))
            return s;
    }
    return 0;
}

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
    auto* samples = static_cast<uint16_t*>(qlGetMemStreamBuffer(plane));
    if (samples && uint64_t(W) * H * 2 <= qlGetMemStreamLength(plane)) {
        mirrorInPlace(samples, W, H, L, T, E, R);
    } else {
        if (const int32_t s = mirrorByRows(plane, line, W, H, L, T, E, R))
            return stop(s);
    }
    qllStatus closed = 0;
    plane->close(plane->context, &closed);
    int32_t released = 0;
    VkfPlay_ReleaseAll(&guard, &registry, &released);
    return closed ? closed : released;
}

}  // namespace p01
