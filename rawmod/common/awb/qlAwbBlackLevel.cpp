// The sensor geometry of the AWB code, the black level of the optical-black strip and its
// subtraction from the plane.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "awb/qlAwbIntegration.h"
#include "awb/qlAwbPlaneAccess.h"
#include "develop/qlDevelopWorkers.h"
#include "streams/qlStreams.h"

namespace {

using awbplane::Session;

// The fewest rows worth a thread of their own.
constexpr int32_t kLeastRowsAPart = 64;
// The fewest rows of the optical-black strip worth a thread of their own: a strip row is a few
// columns wide.
constexpr int32_t kLeastStripRowsAPart = 256;

// What the strip's rows add to each channel.
struct StripSums {
    int64_t sum[4] = {};
    int64_t count[4] = {};
};

// The strip's columns left ... left + width - 1 of plane row r, two channels taking turns.
void AddStripRow(const uint16_t* row, int32_t r, uint32_t left, uint32_t width, StripSums& to)
{
    for (uint32_t parity = 0; parity < 2 && parity < width; ++parity) {
        const int c = qlAwbChannel(r, int(left + parity));
        int64_t sum = 0;
        int64_t count = 0;
        for (uint32_t x = left + parity; x < left + width; x += 2, ++count)
            sum += row[x];
        to.sum[c] += sum;
        to.count[c] += count;
    }
}

// A plane in memory that holds every row of the strip, each at an offset a seek reaches, cannot
// fail a read: its strip is summed in place, its rows cut into runs on the develop's threads,
// and the runs' sums added (in any order, the same 64-bit sums).
bool SumStripInMemory(const qlAwbGeometry& g, qllStream* plane, StripSums& sums)
{
    const auto* samples = static_cast<const uint16_t*>(qlGetMemStreamBuffer(plane));
    const uint32_t rows = uint32_t(g.obHeight) + 1;
    const uint64_t reached = (uint64_t(g.obTop) + rows) * g.width;
    if (!samples || qlGetMemStreamLength(plane) / 2 < reached || 2 * reached > awbplane::kMostSeekableBytes)
        return false;
    std::vector<StripSums> parts;
    try {
        parts.resize(size_t(qlWorkerParts(int32_t(rows), kLeastStripRowsAPart)));
    } catch (const std::bad_alloc&) {
        return false;
    }
    qlSpreadOverWorkers(int32_t(rows), kLeastStripRowsAPart, [&](int32_t part, int32_t first, int32_t end) {
        for (int32_t k = first; k < end; ++k) {
            const int32_t r = int32_t(g.obTop) + k;
            AddStripRow(samples + size_t(r) * g.width, r, g.obLeft, g.obWidth, parts[size_t(part)]);
        }
    });
    for (const StripSums& part : parts)
        for (int c = 0; c < 4; ++c) {
            sums.sum[c] += part.sum[c];
            sums.count[c] += part.count[c];
        }
    return true;
}

// Row r of the plane less each channel's black level, never below 0; in and out may be the same.
// A row holds two channels, one on even columns and one on odd ones, so eight samples at a time
// lose a pattern of the two levels with a subtraction that stops at 0.
void SubtractFromRow(const uint16_t* in, uint16_t* out, uint32_t width, int32_t r, const uint16_t black[4])
{
    const uint16_t even = black[qlAwbChannel(int(r), 0)], odd = black[qlAwbChannel(int(r), 1)];
    uint32_t x = 0;
#if defined(__SSE2__)
    const __m128i levels = _mm_set_epi16(short(odd), short(even), short(odd), short(even), short(odd), short(even),
                                         short(odd), short(even));
    for (; x + 8 <= width; x += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_subs_epu16(v, levels));
    }
#endif
    for (; x < width; ++x) {
        const uint16_t b = (x & 1) ? odd : even;
        out[x] = in[x] > b ? uint16_t(in[x] - b) : 0;
    }
}

}  // namespace

int32_t qlAwbSetupGeometry(qlDevelopInfo& info, qlAwbGeometry* g)
{
    qlcImgLayout& s = info.sensor;
    s.top2 = uint16_t(s.top2 & ~1u);
    s.bottom2 = uint16_t(s.bottom2 & ~1u);
    // Every later read indexes rows and columns of these areas: they must lie in the sensor.
    if (s.width == 0 || s.height == 0 || s.right < s.left || s.bottom < s.top || s.right >= s.width ||
        s.bottom >= s.height || s.right2 < s.left2 || s.right2 > s.width || s.bottom2 < s.top2 ||
        s.bottom2 >= s.height)
        return QL_RAW_BAD_SETTING;
    g->width = s.width;
    g->height = s.height;
    g->activeLeft = s.left;
    g->activeTop = s.top;
    g->activeWidth = int16_t(s.right - s.left + 1);
    g->activeHeight = int16_t(s.bottom - s.top + 1);
    g->obLeft = s.left2;
    g->obTop = s.top2;
    g->obWidth = uint16_t(s.right2 - s.left2);
    g->obHeight = uint16_t(s.bottom2 - s.top2);
    return 0;
}

int32_t qlAwbMeasureBlackLevel(const qlAwbGeometry& g, qllStream* plane, int32_t sums[4], int32_t counts[4])
{
    for (int c = 0; c < 4; ++c)
        sums[c] = counts[c] = 0;
    if (uint32_t(g.obLeft) + g.obWidth > g.width || uint32_t(g.obTop) + g.obHeight >= g.height)
        return QL_RAW_BAD_SETTING;
    Session session(plane, QLL_OPEN_READ);
    if (session.status() != 0)
        return session.status();
    StripSums strip;
    if (!SumStripInMemory(g, plane, strip)) {
        std::unique_ptr<uint16_t[]> row(new (std::nothrow) uint16_t[g.width]);
        if (!row)
            return session.Fail(QL_RAW_NO_MEMORY);
        for (uint32_t r = g.obTop; r <= uint32_t(g.obTop) + g.obHeight; ++r) {
            if (const int32_t s = awbplane::SeekRow(plane, r, g.width))
                return session.Fail(s);
            if (const int32_t s = awbplane::Read(plane, row.get(), uint32_t(g.width) * 2))
                return session.Fail(s);
            AddStripRow(row.get(), int32_t(r), g.obLeft, g.obWidth, strip);
        }
    }
    for (int c = 0; c < 4; ++c) {
        sums[c] = int32_t(strip.sum[c]);
        counts[c] = int32_t(strip.count[c]);
    }
    return session.Finish();
}

int32_t qlAwbSubtractBlackLevel(const qlAwbGeometry& g, qllStream* plane, const int32_t sums[4],
                                const int32_t counts[4])
{
    uint16_t black[4];
    for (int c = 0; c < 4; ++c) {
        // A channel the strip never reached has no black level to take off.
        if (counts[c] <= 0 || sums[c] < 0)
            return QL_RAW_BAD_SETTING;
        black[c] = uint16_t(std::min(65535.0, double(sums[c]) / counts[c] + 0.5));
    }
    Session session(plane, QLL_OPEN_READ_WRITE);
    if (session.status() != 0)
        return session.status();
    const size_t samples = size_t(g.width) * g.height;
    // A plane in memory that holds every row, each at an offset a seek reaches, cannot fail a
    // read or a write: its rows are worked in place, on the develop's threads.
    if (auto* inMemory = static_cast<uint16_t*>(qlGetMemStreamBuffer(plane));
        inMemory && qlGetMemStreamLength(plane) / 2 >= samples && 2 * samples <= awbplane::kMostSeekableBytes) {
        qlSpreadOverWorkers(g.height, kLeastRowsAPart, [&](int32_t, int32_t first, int32_t end) {
            for (int32_t r = first; r < end; ++r)
                SubtractFromRow(inMemory + size_t(r) * g.width, inMemory + size_t(r) * g.width, g.width, r, black);
        });
        return session.Finish();
    }
    // The whole plane is read first and the rows written back from the copy, so a failure of
    // any read leaves the plane untouched and a failed write can be undone row by row.
    std::unique_ptr<uint16_t[]> original(new (std::nothrow) uint16_t[samples]);
    std::unique_ptr<uint16_t[]> row(new (std::nothrow) uint16_t[g.width]);
    if (!original || !row)
        return session.Fail(QL_RAW_NO_MEMORY);
    const uint32_t rowBytes = uint32_t(g.width) * 2;
    for (uint32_t r = 0; r < g.height; ++r) {
        if (const int32_t s = awbplane::SeekRow(plane, r, g.width))
            return session.Fail(s);
        if (const int32_t s = awbplane::Read(plane, &original[size_t(r) * g.width], rowBytes))
            return session.Fail(s);
    }
    for (uint32_t r = 0; r < g.height; ++r) {
        SubtractFromRow(&original[size_t(r) * g.width], row.get(), g.width, int32_t(r), black);
        int32_t s = awbplane::SeekRow(plane, r, g.width);
        if (s == 0)
            s = awbplane::Write(plane, row.get(), rowBytes);
        if (s != 0) {
            for (uint32_t back = 0; back <= r; ++back)
                if (awbplane::SeekRow(plane, back, g.width) == 0)
                    awbplane::Write(plane, &original[size_t(back) * g.width], rowBytes);
            return session.Fail(s);
        }
    }
    return session.Finish();
}
