#include "qlP01DevelopReduced.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "qlP01LineArithmetic.h"
#include "module/qlStreamAt.h"
#include "qlP01PathStages.h"
#include "qlP01Status.h"
#include "streams/qlStreams.h"

namespace p01 {

namespace {

// Reading starts this many rows above the planes, so that a line number is the plane row + 4.
constexpr int32_t kRowsAbove = 4;

struct ReducedLines {
    int16_t* row[4];
    int16_t* luma;
    int16_t* base;
    int16_t* levelLine;
    VkfPlay_LineQueue planeQueue[4];
    VkfPlay_LineQueue lumaQueue;
};

qllStatus seekAndRead(qllStream* s, uint32_t offset, void* buffer, uint32_t bytes)
{
    return qlReadAt(s, offset, buffer, bytes, P01_WORK_READ_FAILED);
}

qllStatus seekAndWrite(qllStream* s, uint32_t offset, const void* buffer, uint32_t bytes)
{
    return qlWriteAt(s, offset, buffer, bytes, P01_SHORT_READ);
}

}  // namespace

uint32_t VkfPlay_ReducedPassRow(int32_t n, uint32_t h)
{
    if (n <= kRowsAbove - 1)
        return uint32_t(kRowsAbove - n);
    if (uint32_t(n) < h + kRowsAbove - 1)
        return uint32_t(n - kRowsAbove);
    return h - 2;
}

int32_t VkfPlay_DevelopReduced(qllStream* cache, qllStream* plane, uint8_t* body, qlAwbGeometry reduced,
                               qlAwbGeometry full, const qlP01DevelopInfo* info, uint8_t outputKind, qllStream* out)
{
    // Both kinds give rows of 3 bytes a pixel here; 16-bit output only leaves the tone out.
    if (outputKind != 4 && outputKind != kOutputKindPlain)
        return P01_BAD_OUTPUT;
    const std::unique_ptr<VkfPlay_PathParams> owned = VkfPlay_NewPathParams(body, info);
    VkfPlay_PathParams* params = owned.get();
    if (!params)
        return P01_BUFFER_MEMORY;
    if (const int32_t s = VkfPlay_PathWhiteBalance(plane, &full, info, params, body, true))
        return s;
    VkfPlay_PathHold hold;
    const auto fail = [&](int32_t s) { return hold.Release(s); };
    if (const int32_t s = hold.Open(cache, out))
        return fail(s);
    qllStatus opening = 0;
    int32_t status = 0;

    const uint16_t W = reduced.sensorWidth;
    const uint32_t H = reduced.sensorHeight;
    const uint32_t rowBytes = uint32_t(W) * 2;
    ReducedLines f{};
    void* block = nullptr;
    for (int16_t*& row : f.row) {
        if (const int32_t s = VkfPlay_AllocRegistered(int32_t(W) * 2, &block, &hold.guard, &hold.registry))
            return s;
        row = static_cast<int16_t*>(block);
    }
    qllStream* planes = qlCreateMemStream(uint32_t(W) * H * 16, QLL_PROGRESS_NONE, nullptr);
    if (!planes)
        return fail(P01_BUFFER_MEMORY);
    hold.guard.memoryStream = planes;
    planes->open(planes->context, QLL_OPEN_READ_WRITE, &opening);
    if (opening)
        return fail(opening);

    if (const int32_t s = VkfPlay_DerivePathParams(info, params))
        return fail(s);
    const int32_t* g = params->gains;
    const int32_t planeGains[4] = {g[3], g[2], g[0], g[1]};
    auto* samples = reinterpret_cast<uint16_t*>(f.row[0]);
    for (uint32_t p = 0; p < 4; ++p)
        for (uint32_t y = 0; y < H; ++y) {
            const uint32_t offset = (p * H + y) * rowBytes;
            if (const qllStatus s = seekAndRead(cache, offset, samples, rowBytes))
                return fail(s);
            for (uint16_t i = 0; i < W; ++i)
                samples[i] = uint16_t(((uint32_t(samples[i]) * uint32_t(planeGains[p])) >> 9) + 256);
            if (const qllStatus s = seekAndWrite(planes, offset, samples, rowBytes))
                return fail(s);
        }

    const auto line = [&](int16_t*& out) {
        if (!status)
            status = VkfPlay_AllocRegistered(int32_t(W) * 2, &block, &hold.guard, &hold.registry);
        out = static_cast<int16_t*>(block);
    };
    line(f.luma);
    line(f.base);
    line(f.levelLine);
    for (VkfPlay_LineQueue& q : f.planeQueue)
        if (!status)
            status = VkfPlay_CreateRegisteredQueue(&q, W, &block, 5, &hold.guard, &hold.registry);
    if (!status)
        status = VkfPlay_CreateRegisteredQueue(&f.lumaQueue, W, &block, 7, &hold.guard, &hold.registry);
    if (status)
        return status;
    VkfPlay_PathStages stages;
    stages.params = params;
    stages.outputKind = outputKind;
    stages.outputHigh = 32767;
    if (const int32_t s = VkfPlay_CreatePathStages(&stages, W, reduced.outputWidth, 7, false, &hold.guard, &hold.registry))
        return s;

    const VkfPlay_WorkParams& work = params->work;
    const int16_t levelOffset = work.levelOffsets[0];
    const int32_t last = int32_t(reduced.outputTop) + reduced.outputHeight + kRowsAbove - 1;
    const VkfPlay_RowPlan plan{kRowsAbove, reduced.outputTop, reduced.outputLeft, reduced.outputWidth, int32_t(H), 7,
                               false};
    for (int32_t n = 0; n < int32_t(2 * H) + 4 * kRowsAbove; ++n) {
        const uint32_t row = VkfPlay_ReducedPassRow(n, H);
        for (uint32_t p = 0; p < 4; ++p)
            if (const qllStatus s = seekAndRead(planes, (p * H + row) * rowBytes, f.row[p], rowBytes))
                return fail(s);
        for (int k = 0; k < 4; ++k)
            VkfPlay_PushLine(&f.planeQueue[k], f.row[k]);
        const int16_t c = VkfPlay_CentreLine(&f.planeQueue[0]);
        if (c >= 0) {
            const uint16_t* at[4];
            for (int k = 0; k < 4; ++k) {
                int16_t* l = nullptr;
                VkfPlay_LineOf(&f.planeQueue[k], uint16_t(c), &l);
                at[k] = reinterpret_cast<const uint16_t*>(l);
            }
            int16_t* colour[3];
            for (int k = 0; k < 3; ++k)
                colour[k] = VkfPlay_NextSlot(&stages.colour[k]);
            VkfPlay_ColourMatrix4to3(at[0], at[1], at[3], at[2], colour[0], colour[1], colour[2], W, params->matrix);
            for (VkfPlay_LineQueue& q : stages.colour)
                VkfPlay_CommitSlot(&q);
        }

        const auto* r = reinterpret_cast<const uint16_t* const*>(f.row);
        for (uint16_t i = 0; i < W; ++i) {
            const int32_t sum = work.directional.mode == 1
                                    ? (302 * r[0][i] + 308 * r[1][i] + 113 * r[2][i] + 301 * r[3][i]) / 1024
                                    : ((r[0][i] + r[1][i] + r[2][i] + r[3][i]) * 256) >> 10;
            f.luma[i] = int16_t(sum);
        }
        VkfPlay_PushLine(&f.lumaQueue, f.luma);
        const int16_t centre = VkfPlay_CentreLine(&f.lumaQueue);
        if (centre < 0)
            continue;
        int16_t* mid = nullptr;
        VkfPlay_LineOf(&f.lumaQueue, uint16_t(centre), &mid);
        for (uint16_t i = 0; i < W; ++i) {
            f.base[i] = int16_t(std::clamp<int32_t>(int32_t(uint16_t(mid[i])) - levelOffset, 0, 8191));
            f.levelLine[i] = int16_t(std::clamp<int32_t>((int32_t(uint16_t(f.luma[i])) >> 3) - 32, 0, 1023));
        }
        VkfPlay_PushLine(&stages.level, f.levelLine);
        VkfPlay_ChromaStage(&stages, centre, reinterpret_cast<const uint16_t*>(f.levelLine));
        VkfPlay_DetailStage(&stages, f.base, f.base);

        const int16_t s = VkfPlay_CentreLine(&stages.chroma[0]);
        if (s < 0)
            continue;
        if (const int32_t e = VkfPlay_EmitRow(&stages, out, s, plan))
            return fail(e);
        if (s > last)
            break;
    }
    return hold.Release(VkfPlay_ReportDone(out));
}

}  // namespace p01
