#include "qlP01DevelopFull.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

#include "qlP01ColourLines.h"
#include "qlP01FirFilters.h"
#include "qlP01LineArithmetic.h"
#include "module/qlStreamAt.h"
#include "qlP01MosaicPlanes.h"
#include "qlP01PathStages.h"
#include "qlP01Status.h"

namespace p01 {

namespace {

// Reading starts this many rows above the plane, so that a line number is the sensor row + 8.
constexpr int32_t kRowsAbove = 8;
// The planes of channels 3, 2, 0 and 1, in this order.
constexpr int16_t kPlaneChannels[4] = {3, 2, 0, 1};

// The path's own lines and queues, before the shared stages.
struct FullLines {
    uint16_t* current;
    int16_t* luma;
    int16_t* detailSource;
    int16_t* peaked;
    int16_t* metric;
    int16_t* interpolated;
    int16_t* levelLine;
    int16_t* baseLine;
    uint16_t* masked;
    uint16_t* plane[4];
    VkfPlay_LineQueue planeQueue[4];
    VkfPlay_LineQueue lumaQueue;
    VkfPlay_LineQueue interp5, interp3, interp7;
};

int32_t createFullLines(FullLines* f, uint16_t w, int16_t mode, VkfPlay_StreamGuard* g, VkfPlay_BufferRegistry* r)
{
    int32_t status = 0;
    void* block = nullptr;
    const auto line = [&](auto*& out) {
        if (!status)
            status = VkfPlay_AllocRegistered(int32_t(w) * 2, &block, g, r);
        out = static_cast<std::remove_reference_t<decltype(out)>>(block);
    };
    line(f->current);
    line(f->luma);
    line(f->detailSource);
    line(f->peaked);
    line(f->metric);
    line(f->interpolated);
    line(f->levelLine);
    line(f->baseLine);
    line(f->masked);
    for (uint16_t*& p : f->plane)
        line(p);
    const auto queue = [&](VkfPlay_LineQueue& q, uint16_t n) {
        if (!status)
            status = VkfPlay_CreateRegisteredQueue(&q, w, &block, n, g, r);
    };
    for (VkfPlay_LineQueue& q : f->planeQueue)
        queue(q, 5);
    queue(f->lumaQueue, 7);
    if (mode == 1) {
        queue(f->interp5, 5);
        queue(f->interp3, 3);
        queue(f->interp7, 7);
    }
    return status;
}

int16_t* asSigned(uint16_t* line)
{
    return reinterpret_cast<int16_t*>(line);
}

const uint16_t* asUnsigned(const int16_t* line)
{
    return reinterpret_cast<const uint16_t*>(line);
}

}  // namespace

uint32_t VkfPlay_FullPassRow(int32_t r, uint32_t height)
{
    if (r < 0)
        return uint32_t(-r);
    if (uint32_t(r) < height)
        return uint32_t(r);
    return 2 * height - 1 - uint32_t(r);
}

int32_t VkfPlay_DevelopFull(qllStream* plane, uint8_t* body, qlAwbGeometry full, const qlP01DevelopInfo* info,
                            uint8_t outputKind, qllStream* out)
{
    if (outputKind != 4 && outputKind != kOutputKindPlain && outputKind != kOutputKindSixteen)
        return P01_BAD_OUTPUT;
    if (const int32_t s = VkfPlay_ReportPercent(out, 10))
        return s;
    VkfPlay_PathHold hold;
    const auto fail = [&](int32_t s) { return hold.Release(s); };
    const std::unique_ptr<VkfPlay_PathParams> owned = VkfPlay_NewPathParams(body, info);
    VkfPlay_PathParams* params = owned.get();
    if (!params)
        return P01_BUFFER_MEMORY;
    if (const int32_t s = VkfPlay_PathWhiteBalance(plane, &full, info, params, body, false))
        return s;
    if (const int32_t s = hold.Open(plane, out))
        return fail(s);

    if (const int32_t s = VkfPlay_DerivePathParams(info, params))
        return fail(s);
    // The full-size interpolation looks one step further along the smoother direction.
    params->work.directional.shift = int16_t(params->work.directional.shift + 1);

    const uint16_t W = full.sensorWidth;
    const uint32_t H = full.sensorHeight;
    const int16_t mode = params->work.directional.mode;
    FullLines f{};
    if (const int32_t s = createFullLines(&f, W, mode, &hold.guard, &hold.registry))
        return s;
    VkfPlay_PathStages stages;
    stages.params = params;
    stages.outputKind = outputKind;
    stages.outputHigh = 8191;
    if (const int32_t s = VkfPlay_CreatePathStages(&stages, W, full.outputWidth, 5, true, &hold.guard, &hold.registry))
        return s;
    const VkfPlay_WorkParams& work = params->work;
    const int16_t levelOffset = work.levelOffsets[0];
    const bool swap = work.copiedWords[1] == 1 || work.copiedWords[2] == 1;
    const int32_t bottom = int32_t(full.outputTop) + full.outputHeight - 1;
    // The path's first report is 10; the rows' reports follow it.
    const VkfPlay_RowPlan plan{kRowsAbove,       full.outputTop, full.outputLeft, full.outputWidth, int32_t(H), 10,
                               outputKind != 4};

    for (int32_t r = -kRowsAbove; r < int32_t(2 * H) + kRowsAbove; ++r) {
        const uint32_t row = VkfPlay_FullPassRow(r, H);
        if (const qllStatus e = qlReadAt(plane, row * W * 2, f.current, uint32_t(W) * 2, P01_WORK_READ_FAILED))
            return fail(e);
        qllStatus s = 0;

        VkfPlay_ApplyWbGains(f.current, W, uint32_t(r), params->gains, &s);
        for (int k = 0; k < 4; ++k) {
            VkfPlay_PushLine(&f.planeQueue[k], asSigned(f.current));
            VkfPlay_MaskNewestLine(&f.planeQueue[k], &f.masked, W, kPlaneChannels[k]);
            VkfPlay_InterpolateWindow(&f.planeQueue[k], &f.plane[k], W);
        }
        VkfPlay_ScaleUnsigned(f.current, f.current, 2, 'U', W);

        if (mode == 1) {
            VkfPlay_PushLine(&f.lumaQueue, asSigned(f.current));
            VkfPlay_PushLine(&f.interp5, asSigned(f.current));
            VkfPlay_PushLine(&f.interp7, asSigned(f.current));
            VkfPlay_InterpolateFromQueue(&f.interp5, f.interpolated, f.metric, W, work.directional);
            VkfPlay_PushLine(&f.interp3, f.interpolated);
            VkfPlay_MosaicLumaFromQueues(&f.interp3, &f.interp7, asSigned(f.current), W);
            std::memcpy(f.detailSource, f.current, size_t(W) * 2);
        } else {
            VkfPlay_HSmooth121(f.current, f.luma, W);
            VkfPlay_PushLine(&f.lumaQueue, f.luma);
            int16_t* centre = nullptr;
            VkfPlay_LineOf(&f.lumaQueue, uint16_t(VkfPlay_CentreLine(&f.lumaQueue)), &centre);
            std::memcpy(f.detailSource, centre, size_t(W) * 2);
            VkfPlay_QueueVFilter7(&f.lumaQueue, asSigned(f.current), W, work.smoothing);
        }
        VkfPlay_HFilter7(f.current, f.peaked, W, work.peaking);
        if (mode == 1)
            VkfPlay_ScaleSigned(f.metric, f.metric, 2, 'D', W);

        if (VkfPlay_CentreLine(&f.planeQueue[0]) >= 0) {
            if (swap)
                VkfPlay_SwapByMask(asSigned(f.plane[0]), asSigned(f.plane[3]), f.metric, W,
                                   work.directional.swapThreshold, work.copiedWords[2]);
            int16_t* colour[3];
            for (int k = 0; k < 3; ++k)
                colour[k] = VkfPlay_NextSlot(&stages.colour[k]);
            VkfPlay_ColourMatrix4to3(f.plane[0], f.plane[1], f.plane[3], f.plane[2], colour[0], colour[1], colour[2],
                                     W, params->matrix);
            for (VkfPlay_LineQueue& q : stages.colour)
                VkfPlay_CommitSlot(&q);
        }

        VkfPlay_ScaleSigned(asSigned(f.current), f.peaked, 2, 'D', W);
        VkfPlay_HFilter5Level(f.current, f.levelLine, W, work.box);
        VkfPlay_SubtractClamp(f.levelLine, W, 1023, 0, int16_t(levelOffset / 8));
        VkfPlay_PushLine(&stages.level, f.levelLine);

        const int16_t c = VkfPlay_CentreLine(&f.lumaQueue);
        if (c < 0)
            continue;
        VkfPlay_ChromaStage(&stages, c, asUnsigned(f.levelLine));
        for (uint16_t i = 0; i < W; ++i)
            f.baseLine[i] = int16_t(std::clamp<int32_t>(f.peaked[i] / 2 - levelOffset, 0, 8191));
        VkfPlay_DetailStage(&stages, f.baseLine, f.detailSource);

        const int16_t line = VkfPlay_CentreLine(&stages.chroma[1]);
        if (line < 0)
            continue;
        if (const int32_t s = VkfPlay_EmitRow(&stages, out, line, plan))
            return fail(s);
        if (line - kRowsAbove > bottom)
            break;
    }
    return hold.Release(VkfPlay_ReportDone(out));
}

}  // namespace p01
