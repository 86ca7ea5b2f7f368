/*
 * Interpolates a whole mosaic into four full-size planes, samples them down in place and packs the
 * results into a cache. VkfPlay_MakeScaledPlanes runs the steps in that order on one PlaneSet and
 * checks the request's size first, because the in-place sampling depends on it. Both long loops
 * report through VkfPlay_ReportProgress every 400 rows, and a non-zero status from there ends the
 * work and becomes the result.
 */
#include "qlP01ScaledPlanes.h"

#include <algorithm>

#include "memory/qlHandleMemory.h"
#include "qlP01Status.h"

namespace p01 {

namespace {

constexpr uint32_t kRowsBetweenReports = 400;

// Owns the four planes for the length of one request. All four allocations are tried, so ok() has
// to be checked before use.
struct PlaneSet {
    explicit PlaneSet(size_t samples)
    {
        for (uint16_t*& p : planes)
            p = static_cast<uint16_t*>(qlAllocMem(uint32_t(samples * 2)));
    }
    ~PlaneSet()
    {
        for (uint16_t* p : planes)
            qlFreeMem(p);
    }
    bool ok() const { return planes[0] && planes[1] && planes[2] && planes[3]; }
    uint16_t* planes[4];
};

}  // namespace

// The count advances only when a report really goes out, so the receiver sees no gaps. Without a
// progress record, a stream or a callback the work simply goes on.
int32_t VkfPlay_ReportProgress(VkfPlay_Progress* p)
{
    if (!p || !p->out || p->out->progressMode != QLL_PROGRESS_EVERY_STEP || !p->out->progress)
        return 0;
    qllStatus status = 0;
    p->out->progress(p->out->context, p->count++, &status);
    return status;
}

int32_t VkfPlay_DemosaicPlanes(qllStream* s, qlAwbGeometry full, uint16_t* planes[4], VkfPlay_Progress* progress)
{
    const uint32_t W = full.sensorWidth, H = full.sensorHeight;
    const uint32_t bytes = W * H * 2;
    auto* mosaic = static_cast<uint16_t*>(qlAllocMem(bytes));
    if (!mosaic)
        return P01_WORK_MEMORY;
    qllStatus status = 0;
    s->open(s->context, QLL_OPEN_READ, &status);
    if (status) {
        qlFreeMem(mosaic);
        return status;
    }
    // Keeps the first error: the status of this close is dropped, while on success the close's own
    // status is the result.
    const auto stop = [&](int32_t result) {
        qllStatus ignored = 0;
        s->close(s->context, &ignored);
        qlFreeMem(mosaic);
        return result;
    };
    uint32_t got = bytes;
    s->seek(s->context, QLL_SEEK_START, 0, &status);
    if (!status)
        s->read(s->context, mosaic, &got, &status);
    if (status || got != bytes)
        return stop(status ? status : P01_SHORT_READ);
    const auto at = [&](uint32_t y, uint32_t x) { return uint32_t(mosaic[size_t(y) * W + x]); };
    // Each mean reads one sample beyond its site on every side, so the outermost rows and columns
    // are left out and not written here. Writing the test as y + 1 < H also keeps an H of 0 from
    // wrapping.
    for (uint32_t y = 1; y + 1 < H; ++y) {
        if (y % kRowsBetweenReports == 0)
            if (const int32_t r = VkfPlay_ReportProgress(progress))
                return stop(r);
        for (uint32_t x = 1; x + 1 < W; ++x) {
            const auto c = uint16_t(at(y, x));
            const auto h = uint16_t((at(y, x - 1) + at(y, x + 1)) >> 1);
            const auto v = uint16_t((at(y - 1, x) + at(y + 1, x)) >> 1);
            const auto d = uint16_t((at(y - 1, x - 1) + at(y - 1, x + 1) + at(y + 1, x - 1) + at(y + 1, x + 1)) >> 2);
            uint16_t value[4];
            // The site's parity tells which colour it holds and where the others lie. On an even
            // row and odd column the site is channel 3, its left and right neighbours channel 2,
            // those above and below channel 0 and the diagonal ones channel 1.
            if (y % 2 == 0 && x % 2 == 1)
                value[0] = c, value[1] = h, value[2] = v, value[3] = d;
            else if (y % 2 == 0)
                value[0] = h, value[1] = c, value[2] = d, value[3] = v;
            else if (x % 2 == 1)
                value[0] = v, value[1] = d, value[2] = c, value[3] = h;
            else
                value[0] = d, value[1] = v, value[2] = h, value[3] = c;
            for (int k = 0; k < 4; ++k)
                planes[k][size_t(y) * W + x] = value[k];
        }
    }
    qllStatus closed = 0;
    s->close(s->context, &closed);
    qlFreeMem(mosaic);
    return closed;
}

int32_t VkfPlay_ResamplePlanes(qlAwbGeometry full, qlAwbGeometry request, int32_t scale, uint16_t* planes[4],
                               VkfPlay_Progress* progress)
{
    const uint32_t W = full.sensorWidth, H = full.sensorHeight;
    const uint32_t width = request.sensorWidth, height = request.sensorHeight;
    // Zero would divide by zero below, and from 4096 on a source position could fall behind the
    // one being written.
    if (scale <= 0 || scale >= 4096)
        return P01_BAD_ARGUMENT;
    for (uint32_t r = 0; r < height; ++r) {
        if (r % kRowsBetweenReports == 0)
            if (const int32_t s = VkfPlay_ReportProgress(progress))
                return s;
        // Half the scale is added so that the division rounds to the nearest row. At scale 3000, r
        // = 2 gives (1500 + 8192) / 3000 = 3, for an exact 2.73.
        const uint32_t sr = std::min<uint32_t>((uint32_t(scale) / 2 + 4096 * r) / uint32_t(scale), H - 1);
        for (uint32_t c = 0; c < width; ++c) {
            const uint32_t sc = std::min<uint32_t>((uint32_t(scale) / 2 + 4096 * c) / uint32_t(scale), W - 1);
            // In place works because the source never lies before the target: sr >= r, sc >= c and
            // width <= W. Going through rows and columns in ascending order therefore overwrites
            // only samples that are no longer needed.
            for (int k = 0; k < 4; ++k)
                planes[k][size_t(r) * width + c] = planes[k][size_t(sr) * W + sc];
        }
    }
    return 0;
}

int32_t VkfPlay_MakeScaledPlanes(qllStream* plane, qlAwbGeometry full, qlAwbGeometry request, uint16_t* cache,
                                 qlcDevelopRequest developRequest, VkfPlay_Progress* progress)
{
    const size_t W = full.sensorWidth, H = full.sensorHeight;
    // An enlargement would copy more samples than the planes hold.
    if (developRequest.scale > 4096 || request.sensorWidth > W || request.sensorHeight > H)
        return P01_BAD_ARGUMENT;
    PlaneSet set(W * H);
    if (!set.ok())
        return P01_WORK_MEMORY;
    if (const int32_t s = VkfPlay_DemosaicPlanes(plane, full, set.planes, progress))
        return s;
    // Scale 4096 is one to one and VkfPlay_ResamplePlanes refuses it, so the step is left out.
    if (developRequest.scale <= 4095)
        if (const int32_t s = VkfPlay_ResamplePlanes(full, request, developRequest.scale, set.planes, progress))
            return s;
    const size_t area = size_t(request.sensorWidth) * request.sensorHeight;
    for (int k = 0; k < 4; ++k)
        std::copy(set.planes[k], set.planes[k] + area, cache + size_t(k) * area);
    return 0;
}

}  // namespace p01
