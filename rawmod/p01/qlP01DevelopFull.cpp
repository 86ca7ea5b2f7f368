#include "qlP01DevelopFull.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "develop/qlDevelopWorkers.h"
#include "module/qlStreamAt.h"
#include "qlP01ColourLines.h"
#include "qlP01FirFilters.h"
#include "qlP01LineArithmetic.h"
#include "qlP01MosaicPlanes.h"
#include "qlP01PathBands.h"
#include "qlP01PathStages.h"
#include "qlP01Status.h"
#include "streams/qlStreams.h"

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

// A band's cascade starts this many rows above its first output row's own row. A row is written
// 9 passes after its own row is read, and what it is made of was read at most 18 passes before
// that (the 5-line output luminance read 4 pushes back, the 9-line details and levels 8 more,
// the 7-line luminance 6 more; on the chroma's road the 9-line chroma, the 5-line median and the
// 7-line luminance of the level the same), so from this start on every line the row reads is
// the one a develop from the top holds, whatever the kernels' taps.
constexpr int32_t kLeadRows = 18 - 9;

// One thread's cascade of line stages over the work plane. Its lines are the output rows
// 0 ... height - 1 of the area; started at a row, it runs from far enough above it, its queues
// empty, as a develop from the top would from the plane's top. Its line numbers count from the
// pass it started at, a whole number of row pairs below the top's, so that every colour-filter
// phase a line number gives is the same.
class FullCascade final : public qlBandLines {
public:
    // hold: the path's, for the calling thread's cascade; null for another thread's.
    FullCascade(const VkfPlay_PathShared& shared, VkfPlay_PathHold* hold) : m_shared(shared), m_memory(hold) {}

    // The cascade's lines, queues and tables; on failure all of them are released.
    int32_t Create()
    {
        const VkfPlay_PathParams& params = *m_shared.params;
        VkfPlay_PathHold& hold = m_memory.Hold();
        if (const int32_t s =
                createFullLines(&m_lines, m_shared.width, params.work.directional.mode, &hold.guard, &hold.registry))
            return s;
        m_stages.params = &params;
        m_stages.outputKind = m_shared.outputKind;
        m_stages.outputHigh = 8191;
        return VkfPlay_CreatePathStages(&m_stages, m_shared.width, m_shared.outputWidth, 5, true, &hold.guard,
                                        &hold.registry);
    }

    int32_t CurrentLine() const override { return m_current; }
    int32_t StartAt(int32_t row) override
    {
        // The first row starts from the top, as the path always has; the start of any other
        // keeps the parity of the top's line numbers.
        const int32_t first = VkfPlay_LineOfRow(m_shared.plan, row) - kRowsAbove - kLeadRows;
        Restart(row == 0 ? -kRowsAbove : std::max(-kRowsAbove, first - ((first + kRowsAbove) & 1)));
        return Advance(row);
    }
    int32_t GetLine(int32_t row) override { return Advance(row); }
    int32_t WriteLine(qllStream* stream) override
    {
        const VkfPlay_RowPlan& plan = m_shared.plan;
        return VkfPlay_WriteOutputRow(&m_stages, stream, plan.left, plan.outputWidth, plan.sixteen);
    }

private:
    void Restart(int32_t r)
    {
        FullLines& f = m_lines;
        for (VkfPlay_LineQueue* q : {&f.planeQueue[0], &f.planeQueue[1], &f.planeQueue[2], &f.planeQueue[3],
                                     &f.lumaQueue, &f.interp5, &f.interp3, &f.interp7})
            VkfPlay_EmptyQueue(*q);
        VkfPlay_EmptyStageQueues(m_stages);
        m_r = r;
        m_first = r + kRowsAbove;
    }

    // Passes until the row's line comes out of the cascade, then its output stage.
    int32_t Advance(int32_t row)
    {
        const int32_t s =
            VkfPlay_AdvanceToRow(m_shared.plan, m_stages, m_first, row, [this](int32_t* line) { return Pass(line); });
        if (s == 0)
            m_current = row;
        return s;
    }

    qllStatus ReadRow(uint32_t row)
    {
        const uint16_t W = m_shared.width;
        if (m_memory.Own()) {
            std::memcpy(m_lines.current, m_shared.samples + size_t(row) * W, size_t(W) * 2);
            return 0;
        }
        return qlReadAt(m_shared.planes, row * W * 2, m_lines.current, uint32_t(W) * 2, P01_WORK_READ_FAILED);
    }

    // One pass of the row loop; emitted: the line number the chroma's centre gave, -1 for none.
    int32_t Pass(int32_t* emitted)
    {
        const VkfPlay_PathParams* params = m_shared.params;
        const VkfPlay_WorkParams& work = params->work;
        const uint16_t W = m_shared.width;
        const int16_t mode = work.directional.mode;
        const int16_t levelOffset = work.levelOffsets[0];
        const bool swap = work.copiedWords[1] == 1 || work.copiedWords[2] == 1;
        FullLines& f = m_lines;
        VkfPlay_PathStages& stages = m_stages;
        const int32_t r = m_r++;
        if (r >= int32_t(2 * m_shared.height) + kRowsAbove)
            return P01_BAD_ARGUMENT;
        if (const qllStatus e = ReadRow(VkfPlay_FullPassRow(r, m_shared.height)))
            return e;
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
            return 0;
        VkfPlay_ChromaStage(&stages, c, asUnsigned(f.levelLine));
        for (uint16_t i = 0; i < W; ++i)
            f.baseLine[i] = int16_t(std::clamp<int32_t>(f.peaked[i] / 2 - levelOffset, 0, 8191));
        VkfPlay_DetailStage(&stages, f.baseLine, f.detailSource);
        const int16_t line = VkfPlay_CentreLine(&stages.chroma[1]);
        if (line >= 0)
            *emitted = m_first + line;
        return 0;
    }

    const VkfPlay_PathShared& m_shared;
    VkfPlay_CascadeMemory m_memory;
    FullLines m_lines{};
    VkfPlay_PathStages m_stages;
    int32_t m_r = 0;        // the next pass row
    int32_t m_first = 0;    // the line number of the start's first pass
    int32_t m_current = -1;
};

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
    // The other threads read the plane's samples themselves, where the plane holds all of them.
    const auto* samples = static_cast<const uint16_t*>(qlGetMemStreamBuffer(plane));
    if (qlGetMemStreamLength(plane) < uint32_t(W) * H * 2)
        samples = nullptr;
    // The path's first report is 10; the rows' reports follow it.
    const VkfPlay_PathShared shared{plane, samples, params, W, H, full.outputWidth, outputKind,
                            {kRowsAbove, full.outputTop, full.outputLeft, full.outputWidth, int32_t(H), 10,
                             outputKind != 4}};
    FullCascade first(shared, &hold);
    if (const int32_t s = first.Create())
        return s;
    const VkfPlay_CascadeMaker make = [&shared]() -> std::unique_ptr<qlBandLines> {
        auto cascade = std::make_unique<FullCascade>(shared, nullptr);
        return cascade->Create() ? nullptr : std::move(cascade);
    };
    if (const int32_t s =
            VkfPlay_WriteRows(first, samples ? make : VkfPlay_CascadeMaker(), full.outputHeight, qlDevelopWorkers(), out, shared.plan))
        return fail(s);
    return hold.Release(VkfPlay_ReportDone(out));
}

}  // namespace p01
