#include "qlP01DevelopReduced.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "qlP01LineArithmetic.h"
#include "module/qlStreamAt.h"
#include "develop/qlDevelopWorkers.h"
#include "qlP01PathBands.h"
#include "qlP01PathStages.h"
#include "qlP01Status.h"
#include "streams/qlStreams.h"

namespace p01 {

namespace {

// Reading starts this many rows above the planes, so that a line number is the plane row + 4.
constexpr int32_t kRowsAbove = 4;

qllStatus seekAndRead(qllStream* s, uint32_t offset, void* buffer, uint32_t bytes)
{
    return qlReadAt(s, offset, buffer, bytes, P01_WORK_READ_FAILED);
}

qllStatus seekAndWrite(qllStream* s, uint32_t offset, const void* buffer, uint32_t bytes)
{
    return qlWriteAt(s, offset, buffer, bytes, P01_SHORT_READ);
}

// The lines and queues of one thread's cascade, before the shared stages.
struct ReducedLines {
    int16_t* row[4];
    int16_t* luma;
    int16_t* base;
    int16_t* levelLine;
    VkfPlay_LineQueue planeQueue[4];
    VkfPlay_LineQueue lumaQueue;
};

// A band's cascade starts this many lines above its first output row's line. A row is written 7
// passes after its own line's pass, and what it is made of was read at most 17 passes before
// that (the 7-line output luminance read 6 pushes back, the 9-line details 8 more, the
// luminance's centre 3 more; the 9-line chroma, the colour and the planes' centres fewer), so
// from this start on every line the row reads is the one a develop from the top holds.
constexpr int32_t kLeadLines = 17 - 7;

// One thread's cascade over the white-balanced planes; its lines are the output rows 0 ...
// height - 1 of the area. Started at a row, it runs from far enough above it, its queues empty,
// as a develop from the top would from the planes' top, its line numbers counted from there.
class ReducedCascade final : public qlBandLines {
public:
    // hold: the path's, for the calling thread's cascade; null for another thread's.
    ReducedCascade(const VkfPlay_PathShared& shared, VkfPlay_PathHold* hold) : m_shared(shared), m_memory(hold) {}

    // The cascade's lines, queues and tables; on failure all of them are released.
    int32_t Create()
    {
        VkfPlay_PathHold& hold = m_memory.Hold();
        const uint16_t W = m_shared.width;
        ReducedLines& f = m_lines;
        int32_t status = 0;
        void* block = nullptr;
        const auto line = [&](int16_t*& out) {
            if (!status)
                status = VkfPlay_AllocRegistered(int32_t(W) * 2, &block, &hold.guard, &hold.registry);
            out = static_cast<int16_t*>(block);
        };
        for (int16_t*& row : f.row)
            line(row);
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
        m_stages.params = m_shared.params;
        m_stages.outputKind = m_shared.outputKind;
        m_stages.outputHigh = 32767;
        return VkfPlay_CreatePathStages(&m_stages, W, m_shared.outputWidth, 7, false, &hold.guard, &hold.registry);
    }

    int32_t CurrentLine() const override { return m_current; }
    int32_t StartAt(int32_t row) override
    {
        // The first row starts from the top, as the path always has.
        Restart(row == 0 ? 0 : std::max(0, VkfPlay_LineOfRow(m_shared.plan, row) - kLeadLines));
        return Advance(row);
    }
    int32_t GetLine(int32_t row) override { return Advance(row); }
    int32_t WriteLine(qllStream* stream) override
    {
        const VkfPlay_RowPlan& plan = m_shared.plan;
        return VkfPlay_WriteOutputRow(&m_stages, stream, plan.left, plan.outputWidth, plan.sixteen);
    }

private:
    void Restart(int32_t n)
    {
        for (VkfPlay_LineQueue& q : m_lines.planeQueue)
            VkfPlay_EmptyQueue(q);
        VkfPlay_EmptyQueue(m_lines.lumaQueue);
        VkfPlay_EmptyStageQueues(m_stages);
        m_n = n;
        m_first = n;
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

    qllStatus ReadRows(uint32_t row)
    {
        const uint16_t W = m_shared.width;
        const uint32_t H = m_shared.height;
        for (uint32_t p = 0; p < 4; ++p) {
            const size_t at = (size_t(p) * H + row) * W;
            if (m_memory.Own())
                std::memcpy(m_lines.row[p], m_shared.samples + at, size_t(W) * 2);
            else if (const qllStatus s = seekAndRead(m_shared.planes, uint32_t(at * 2), m_lines.row[p], uint32_t(W) * 2))
                return s;
        }
        return 0;
    }

    // One pass of the row loop; emitted: the line number the chroma's centre gave, -1 for none.
    int32_t Pass(int32_t* emitted)
    {
        const VkfPlay_PathParams* params = m_shared.params;
        const VkfPlay_WorkParams& work = params->work;
        const int16_t levelOffset = work.levelOffsets[0];
        const uint16_t W = m_shared.width;
        const uint32_t H = m_shared.height;
        ReducedLines& f = m_lines;
        VkfPlay_PathStages& stages = m_stages;
        const int32_t n = m_n++;
        if (n >= int32_t(2 * H) + 4 * kRowsAbove)
            return P01_BAD_ARGUMENT;
        if (const qllStatus s = ReadRows(VkfPlay_ReducedPassRow(n, H)))
            return s;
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
            return 0;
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
        if (s >= 0)
            *emitted = m_first + s;
        return 0;
    }

    const VkfPlay_PathShared& m_shared;
    VkfPlay_CascadeMemory m_memory;
    ReducedLines m_lines{};
    VkfPlay_PathStages m_stages;
    int32_t m_n = 0;      // the next pass
    int32_t m_first = 0;  // the line number of the start's first pass
    int32_t m_current = -1;
};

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
    if (outputKind != 4)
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

    const uint16_t W = reduced.sensorWidth;
    const uint32_t H = reduced.sensorHeight;
    const uint32_t rowBytes = uint32_t(W) * 2;
    // The row the planes are white-balanced through.
    void* block = nullptr;
    if (const int32_t s = VkfPlay_AllocRegistered(int32_t(W) * 2, &block, &hold.guard, &hold.registry))
        return s;
    auto* samples = static_cast<uint16_t*>(block);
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

    // Each thread's cascade has its own lines, queues and tables; the other threads read the
    // white-balanced planes from the stream's buffer.
    const auto* balanced = static_cast<const uint16_t*>(qlGetMemStreamBuffer(planes));
    const VkfPlay_PathShared shared{planes, balanced, params, W, H, reduced.outputWidth, outputKind,
                               {kRowsAbove, reduced.outputTop, reduced.outputLeft, reduced.outputWidth, int32_t(H), 7,
                                false}};
    ReducedCascade first(shared, &hold);
    if (const int32_t s = first.Create())
        return s;
    const VkfPlay_CascadeMaker make = [&shared]() -> std::unique_ptr<qlBandLines> {
        auto cascade = std::make_unique<ReducedCascade>(shared, nullptr);
        return cascade->Create() ? nullptr : std::move(cascade);
    };
    if (const int32_t s = VkfPlay_WriteRows(first, balanced ? make : VkfPlay_CascadeMaker(), reduced.outputHeight,
                                            qlDevelopWorkers(), out, shared.plan))
        return fail(s);
    return hold.Release(VkfPlay_ReportDone(out));
}

}  // namespace p01
