/*
 * Measures the optical-black strip of a work plane, feeds the white-balance engine, integrates the
 * plane for light modes 0 and 4, and then lowers the samples by the rounded black means. The
 * per-channel sums and counts of the first stage are handed on to the two later ones, and a
 * non-zero status from one stage ends the step. The integration results outlive the call in
 * process-wide tables, from which the getters copy them.
 */
#include "qlP01BlackLevel.h"

#include <algorithm>
#include <cstring>

#include "AwbDevelop.h"
#include "develop/qlDevelopWorkers.h"
#include "module/qlStreamAt.h"
#include "streams/qlStreams.h"
#include "qlP01LineArithmetic.h"
#include "qlP01Status.h"
#include "qlP01WbIntegrationSetup.h"
#include "qlP01WorkBuffers.h"

namespace p01 {

namespace {

// The fewest rows a worker is given: below that a thread costs more than it saves.
constexpr int32_t kBlackRowsInPart = 64;

// Overwritten by each develop's integration; both light modes are handed the same g_blocks, while
// each has zones of its own.
WbIntegZone g_zones0[8];
WbIntegZone g_zones4[8];
WbIntegBlock g_blocks[64];

// A develop's registry and guard with one line buffer of the plane.
struct LineWork {
    // The line holds one row of 16-bit samples and may be used only when status is 0.
    explicit LineWork(uint32_t width)
    {
        VkfPlay_InitRegistry(&registry);
        VkfPlay_InitStreamGuard(&guard, &open);
        void* block = nullptr;
        status = VkfPlay_AllocRegistered(int32_t(width * 2), &block, &guard, &registry);
        line = static_cast<uint16_t*>(block);
    }
    // Gives the line back on every return path of the owner; a destructor cannot hand on the
    // release status, so it is dropped.
    ~LineWork()
    {
        int32_t ignored = 0;
        VkfPlay_ReleaseAll(&guard, &registry, &ignored);
    }
    VkfPlay_BufferRegistry registry;
    VkfPlay_OpenStreams open;
    VkfPlay_StreamGuard guard;
    uint16_t* line = nullptr;
    int32_t status = 0;
};

// Callers already returning an error ignore this status, so the first failure is the one reported.
int32_t closeStream(qllStream* s)
{
    qllStatus status = 0;
    s->close(s->context, &status);
    return status;
}

// Seeks to the row and moves its samples in or out; a short move is a short read of the plane.
int32_t readRow(qllStream* s, uint32_t row, uint32_t width, uint16_t* line)
{
    return qlReadAt(s, row * width * 2, line, width * 2, P01_SHORT_READ);
}

int32_t writeRow(qllStream* s, uint32_t row, uint32_t width, const uint16_t* line)
{
    return qlWriteAt(s, row * width * 2, line, width * 2, P01_SHORT_READ);
}

int32_t copyOut(void* destination, const void* table, size_t bytes)
{
    if (!destination)
        return P01_NO_STREAM;
    std::memcpy(destination, table, bytes);
    return 0;
}

}  // namespace

void VkfPlay_SumChannels(const uint16_t* line, uint16_t row, uint16_t x0, uint16_t x1, int32_t lineSums[4],
                         int32_t counts[4], int32_t* status)
{
    *status = 0;
    // Halving truncates towards zero: a span of 1 gives h = 0 and adds nothing, a span of -2 gives
    // -1 and the error. On that error lineSums stays unwritten, so the caller must test the status
    // before adding it.
    const int16_t h = int16_t(int16_t(x1 - x0) / 2);
    if (h < 0) {
        *status = P01_REVERSED_WINDOW;
        return;
    }
    std::fill(lineSums, lineSums + 4, 0);
    if (h == 0)
        return;
    for (uint32_t x = x0; x < x1; ++x) {
        // Row and x are plane coordinates, as in the subtraction, so both index the four channels
        // alike.
        const int c = VkfPlay_ChannelAt(row, x);
        lineSums[c] += line[x];
        ++counts[c];
    }
}

int32_t VkfPlay_MeasureBlack(const qlAwbGeometry* g, qllStream* s, int32_t sums[4], int32_t counts[4])
{
    const uint32_t width = g->sensorWidth;
    LineWork work(width);
    if (work.status)
        return work.status;
    qllStatus status = 0;
    s->open(s->context, QLL_OPEN_READ, &status);
    if (status)
        return status;
    // Cleared once for the whole strip, since the counts accumulate over the lines while the line
    // sums start afresh on each.
    std::fill(counts, counts + 4, 0);
    int32_t running[4] = {};
    // With width 100, a strip of 20 columns from 90 ends at 100, not 110. A strip starting at 120
    // gets x1 = 120, an empty span rather than a reversed one.
    const auto x0 = g->blackLeft;
    // The strip lies inside the sensor for the accepted cameras; a line is never read past its end.
    const auto x1 = uint16_t(std::min<uint32_t>(uint16_t(x0 + g->blackWidth), std::max<uint32_t>(width, x0)));
    const uint16_t y1 = uint16_t(g->blackTop + g->blackHeight);
    for (uint16_t y = g->blackTop; y < y1; ++y) {
        int32_t lineSums[4];
        int32_t s2 = readRow(s, y, width, work.line);
        if (!s2)
            VkfPlay_SumChannels(work.line, y, x0, x1, lineSums, counts, &s2);
        if (s2) {
            closeStream(s);
            return s2;
        }
        for (int c = 0; c < 4; ++c)
            running[c] += lineSums[c];
    }
    closeStream(s);
    std::copy(running, running + 4, sums);
    // Stops the step before a zero count can become the divisor in VkfPlay_SubtractBlack.
    for (int c = 0; c < 4; ++c)
        if (counts[c] == 0)
            return P01_BAD_OUTPUT;
    return 0;
}

int32_t VkfPlay_IntegrateWb(const qlAwbGeometry* g, const qlP01DevelopInfo* info, qllStream* plane,
                            const int32_t sums[4], const int32_t counts[4])
{
    // Binds this file's table for every engine unit before the integrations run; its status is
    // always 0.
    VkfPlay_LoadAdjustTable(info->wbAdjust);
    VkfPlay_SetBlackLevels(counts[2], sums[2], sums[3], sums[1], sums[0]);
    VkfPlay_SetSceneLevel(int16_t(info->shot[3]));
    // The setter takes the flash amount before the ambient one, hence index 1 before 0.
    VkfPlay_SetFlashMix(int16_t(info->flash[1]), int16_t(info->flash[0]));
    if (const int32_t s = VkfPlay_IntegrateForMode(0, plane, g_zones0, g_blocks, g->sensorWidth, g->sensorHeight))
        return s;
    return VkfPlay_IntegrateForMode(4, plane, g_zones4, g_blocks, g->sensorWidth, g->sensorHeight);
}

void VkfPlay_SubtractBlackLine(uint16_t* line, uint16_t length, uint16_t row, const uint32_t black[4])
{
    for (uint32_t x = 0; x < length; ++x) {
        const uint32_t b = black[VkfPlay_ChannelAt(row, x)];
        // With black 64, a sample of 100 becomes 36 and one of 60 becomes 0; a plain unsigned
        // difference would wrap to a large value.
        line[x] = line[x] > b ? uint16_t(line[x] - b) : 0;
    }
}

int32_t VkfPlay_SubtractBlack(const qlAwbGeometry* g, qllStream* s, int32_t sums[4], const int32_t counts[4])
{
    const uint32_t width = g->sensorWidth;
    LineWork work(width);
    if (work.status)
        return work.status;
    uint32_t black[4];
    for (int c = 0; c < 4; ++c) {
        // A sum of 1027 over 10 samples gives 102.7 + 0.5 = 103.2, so level 103. The quotient is
        // formed in single precision, and another precision could round some levels differently.
        const double v = double(float(uint32_t(sums[c])) / float(uint32_t(counts[c]))) + 0.5;
        // Converting a double outside the 32-bit range would be undefined, so both ends are
        // limited first.
        black[c] = v <= 0.0 ? 0u : v >= 4294967295.0 ? 4294967295u : uint32_t(v);
        // From here the array holds levels, so it must not be passed again as sums.
        sums[c] = int32_t(black[c]);
    }
    qllStatus status = 0;
    s->open(s->context, QLL_OPEN_READ_WRITE, &status);
    if (status)
        return status;
    // A plane held whole in memory is lowered in place in bands of rows on the develop's workers:
    // every sample's result depends on it and its position alone.
    auto* samples = static_cast<uint16_t*>(qlGetMemStreamBuffer(s));
    // The size is computed in 64 bits so it cannot wrap. A stream without a buffer, or with one
    // shorter than the frame, takes the row-by-row path below.
    if (samples && uint64_t(width) * g->sensorHeight * 2 <= qlGetMemStreamLength(s)) {
        // The lambda borrows locals of this function and the stream is closed next, so this relies
        // on all bands being finished when the call returns.
        qlSpreadOverWorkers(int32_t(g->sensorHeight), kBlackRowsInPart, [&](int32_t, int32_t first, int32_t end) {
            for (int32_t y = first; y < end; ++y)
                VkfPlay_SubtractBlackLine(samples + size_t(y) * width, uint16_t(width), uint16_t(y), black);
        });
        return closeStream(s);
    }
    for (uint32_t y = 0; y < g->sensorHeight; ++y) {
        int32_t s2 = readRow(s, y, width, work.line);
        if (!s2) {
            VkfPlay_SubtractBlackLine(work.line, uint16_t(width), uint16_t(y), black);
            s2 = writeRow(s, y, width, work.line);
        }
        // Rows before the failing one are already lowered, so running the step again on this plane
        // would subtract from them twice.
        if (s2) {
            closeStream(s);
            return s2;
        }
    }
    return closeStream(s);
}

int32_t VkfPlay_BlackLevelStep(const qlAwbGeometry* g, const qlP01DevelopInfo* info, qllStream* plane)
{
    int32_t sums[4] = {}, counts[4] = {};
    if (const int32_t s = VkfPlay_MeasureBlack(g, plane, sums, counts))
        return s;
    // Must precede the subtraction: it needs the sums before levels replace them, and the plane
    // with its black level still in it.
    if (const int32_t s = VkfPlay_IntegrateWb(g, info, plane, sums, counts))
        return s;
    return VkfPlay_SubtractBlack(g, plane, sums, counts);
}

int32_t VkfPlay_GetWbZones0(WbIntegZone* d)
{
    return copyOut(d, g_zones0, sizeof g_zones0);
}

int32_t VkfPlay_GetWbZones4(WbIntegZone* d)
{
    return copyOut(d, g_zones4, sizeof g_zones4);
}

// The destination needs room for all 64 blocks, as the zone getters need room for eight zones.
int32_t VkfPlay_GetWbBlocks(WbIntegBlock* d)
{
    return copyOut(d, g_blocks, sizeof g_blocks);
}

}  // namespace p01
