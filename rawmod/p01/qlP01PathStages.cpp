/*
 * Runs the line stages of a develop and registers the memory they work in. Lines pass through
 * queues addressed by running line numbers: the chroma stage turns queued colour lines into
 * filtered chroma lines, the detail stage queues the sharpened output luminance, and the output
 * stage joins the two into R, G and B for the row writer. The vertical filters need neighbouring
 * lines, so a stage returns early while a queue's centre is negative. The stages share the work
 * lines of one VkfPlay_PathStages, so two threads must not run on the same object.
 */
#include "qlP01PathStages.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "qlP01ColourLines.h"
#include "qlP01FirFilters.h"
#include "qlP01LineArithmetic.h"
#include "qlP01MosaicPlanes.h"
#include "qlP01Status.h"

namespace p01 {

namespace {

constexpr int16_t kDetailHigh = 8191;
constexpr int16_t kSampleHigh = 8191;

// The block belongs to the registry, so a caller never frees the line itself; the status has to be
// checked before the pointer is used.
template <class T>
int32_t line(T** out, int32_t samples, VkfPlay_StreamGuard* guard, VkfPlay_BufferRegistry* registry)
{
    void* block = nullptr;
    const int32_t s = VkfPlay_AllocRegistered(samples * int32_t(sizeof(T)), &block, guard, registry);
    *out = static_cast<T*>(block);
    return s;
}

int16_t* lineOf(const VkfPlay_LineQueue& queue, int16_t number)
{
    int16_t* l = nullptr;
    VkfPlay_LineOf(&queue, uint16_t(number), &l);
    return l;
}

void pushCopy(VkfPlay_LineQueue* queue, const int16_t* source, uint16_t width)
{
    std::memcpy(VkfPlay_NextSlot(queue), source, size_t(width) * 2);
    VkfPlay_CommitSlot(queue);
}

}  // namespace

VkfPlay_PathHold::VkfPlay_PathHold()
{
    VkfPlay_InitRegistry(&registry);
    VkfPlay_InitStreamGuard(&guard, &opened);
}

int32_t VkfPlay_PathHold::Release(int32_t status)
{
    VkfPlay_ReleaseAll(&guard, &registry, &status);
    return status;
}

// Each stream is recorded right after its own open succeeds. When the output fails to open, the
// source is already recorded and stays open until Release is called.
int32_t VkfPlay_PathHold::Open(qllStream* source, qllStream* output)
{
    if (!source->open || !source->close || !source->read || !source->seek || !output->open || !output->close)
        return P01_MISSING;
    qllStatus status = 0;
    source->open(source->context, QLL_OPEN_READ, &status);
    if (status)
        return status;
    opened.source = source;
    opened.sourceOpen = 1;
    output->open(output->context, QLL_OPEN_WRITE, &status);
    if (status)
        return status;
    opened.output = output;
    opened.outputOpen = 1;
    return 0;
}

// Just the body is filled here; the camera table, the working parameters and the gains wait for
// VkfPlay_DerivePathParams.
std::unique_ptr<VkfPlay_PathParams> VkfPlay_NewPathParams(const uint8_t* body, const qlP01DevelopInfo* info)
{
    std::unique_ptr<VkfPlay_PathParams> params(new (std::nothrow) VkfPlay_PathParams);
    if (params)
        VkfPlay_CopyPathParams(body, info, params.get());
    return params;
}

// s->params must be set, with its working parameters derived, before this call, because the tables
// are built from them at the end. The first failure is kept and skips what follows; blocks made
// until then stay registered for the release.
int32_t VkfPlay_CreatePathStages(VkfPlay_PathStages* s, uint16_t width, uint16_t outputWidth, uint16_t outputLines,
                                 bool median, VkfPlay_StreamGuard* g, VkfPlay_BufferRegistry* r)
{
    s->width = width;
    s->median = median;
    const int32_t w = width;
    int32_t status = 0;
    // The fold runs from left to right, and once status is not 0 the remaining lines are not
    // allocated.
    const auto lines = [&](auto&... out) {
        ((status = status ? status : line(&out, w, g, r)), ...);
    };
    lines(s->colourLine[0], s->colourLine[1], s->colourLine[2], s->chromaLine[0], s->chromaLine[1],
          s->chromaLine[2], s->scratch, s->detailLine[0], s->detailLine[1], s->detailLine[2], s->detailLine[3],
          s->spread, s->rgb[0], s->rgb[1], s->rgb[2], s->cr, s->cb, s->y);
    if (!status)
        status = line(&s->interleaved, int32_t(outputWidth) * 3, g, r);
    // Six bytes for each output pixel hold three 16-bit values, so the same buffer serves both
    // sample depths.
    if (!status)
        status = line(&s->bytes, int32_t(outputWidth) * 6, g, r);
    // One block variable serves every queue in turn; it may be overwritten because the registry
    // keeps track of the memory.
    void* block = nullptr;
    const auto queue = [&](VkfPlay_LineQueue& q, uint16_t n) {
        if (!status)
            status = VkfPlay_CreateRegisteredQueue(&q, width, &block, n, g, r);
    };
    for (int k = 0; k < 3; ++k) {
        queue(s->colour[k], 3);
        if (median)
            queue(s->medianQueue[k], 5);
        queue(s->chroma[k], 9);
        queue(s->detail[k], 9);
    }
    queue(s->level, 9);
    queue(s->base, 6);
    queue(s->outputLuma, outputLines);
    const auto table = [&](auto*& t, int32_t entries) {
        if (!status)
            status = line(&t, entries, g, r);
    };
    VkfPlay_PathTables& t = s->tables;
    table(t.luminanceTone, kSignalTableEntries);
    table(t.rgbTone, kSignalTableEntries);
    table(t.chromaLimit, kSignalTableEntries);
    table(t.detail4, kSignalTableEntries);
    table(t.detail3, kSignalTableEntries);
    table(t.detail1, kSignalTableEntries);
    table(t.detail2, kSignalTableEntries);
    table(t.levelGain, kLevelTableEntries);
    table(t.highlight, kLevelTableEntries);
    if (status)
        return status;
    // The detail tables go in as 4, 3, 1, 2. They have the same type, so the compiler would not
    // notice two of them swapped.
    return VkfPlay_BuildTables(&t.luminanceTone, &t.rgbTone, &t.chromaLimit, &t.detail4, &t.detail3, &t.detail1,
                               &t.detail2, &t.levelGain, &t.highlight, s->params->work);
}

void VkfPlay_ChromaStage(VkfPlay_PathStages* s, int16_t c, const uint16_t* levelLine)
{
    const uint16_t w = s->width;
    const VkfPlay_WorkParams& work = s->params->work;
    // The suppression changes its lines in place, so it gets copies and the queued lines stay as
    // they were.
    for (int k = 0; k < 3; ++k)
        std::memcpy(s->colourLine[k], lineOf(s->colour[k], c), size_t(w) * 2);
    const int16_t* h = work.highlightRecord;
    VkfPlay_HighlightChromaSuppress(s->colourLine[0], s->colourLine[1], levelLine, s->spread, w, uint16_t(h[0]),
                                    s->tables.highlight, h[7], h[6]);
    if (s->median) {
        for (int k = 0; k < 3; ++k)
            VkfPlay_PushLine(&s->medianQueue[k], s->colourLine[k]);
        // The three queues are pushed together, so the centre of the last one holds for all. Until
        // it is valid nothing reaches the chroma queues.
        const int16_t m = VkfPlay_CentreLine(&s->medianQueue[2]);
        if (m < 0)
            return;
        VkfPlay_MedianWindow(&s->medianQueue[0], s->colourLine[0], w, work.copiedWords[0]);
        VkfPlay_MedianWindow(&s->medianQueue[1], s->colourLine[1], w, work.copiedWords[0]);
        // The luminance takes no median but is read from the centre line of its queue, which keeps
        // it on the same row as the two cleaned differences.
        std::memcpy(s->colourLine[2], lineOf(s->medianQueue[2], m), size_t(w) * 2);
    }
    for (int k = 0; k < 3; ++k) {
        // The filter writes straight into the next free slot, and the line counts as queued only
        // after the commit.
        VkfPlay_HFilter9(s->colourLine[k], VkfPlay_NextSlot(&s->chroma[k]), w, work.wide);
        VkfPlay_CommitSlot(&s->chroma[k]);
    }
    // On this return chromaLine is not written, so its content is not yet usable for the output
    // stage.
    if (VkfPlay_CentreLine(&s->chroma[2]) < 0)
        return;
    for (int k = 0; k < 3; ++k)
        VkfPlay_QueueVFilter9(&s->chroma[k], s->chromaLine[k], w, work.chroma);
}

void VkfPlay_DetailStage(VkfPlay_PathStages* s, const int16_t* baseLine, const int16_t* detailSource)
{
    const uint16_t w = s->width;
    const VkfPlay_WorkParams& work = s->params->work;
    const VkfPlay_PathTables& t = s->tables;
    int16_t* const* d = s->detailLine;
    VkfPlay_PushLine(&s->base, baseLine);
    VkfPlay_PushLine(&s->detail[0], detailSource);
    pushCopy(&s->detail[1], detailSource, w);
    pushCopy(&s->detail[2], detailSource, w);

    // Both filters run even when the queues hold too few lines; the return on a negative centre
    // then drops their results.
    VkfPlay_QueueVFilter7MidDiv(&s->detail[1], s->scratch, w, work.edgeA, work.edgeAShift);
    VkfPlay_HFilter5(s->scratch, d[0], w, work.smoothing5);
    VkfPlay_Clamp(d[0], w, kDetailHigh, -kDetailHigh);
    VkfPlay_QueueVFilter7Div(&s->detail[2], s->scratch, w, work.edgeC, work.edgeCShift);
    VkfPlay_HFilter7Div(s->scratch, d[1], w, work.edgeB, work.edgeBShift);
    VkfPlay_Clamp(d[1], w, kDetailHigh, -kDetailHigh);
    const int16_t e = VkfPlay_CentreLine(&s->detail[1]);
    if (e < 0)
        return;
    VkfPlay_OddLookup(d[0], w, t.detail1);
    VkfPlay_OddLookup(d[1], w, t.detail2);
    // Each detail passes its own table before the sum, since the tables differ and the sum could
    // not be split again.
    VkfPlay_AddClamp(d[0], d[1], w, kDetailHigh, -kDetailHigh);
    VkfPlay_QueueVFilter7Mid(&s->detail[0], s->scratch, w, work.smoothing7);
    VkfPlay_HFilter9Div(s->scratch, d[2], w, work.edge9, work.edge9Shift);
    VkfPlay_Clamp(d[2], w, kDetailHigh, -kDetailHigh);
    VkfPlay_HFilter11Shift(s->scratch, d[3], w, work.highPass, work.highPassShift);
    VkfPlay_Clamp(d[3], w, kDetailHigh, -kDetailHigh);

    const int16_t c = VkfPlay_CentreLine(&s->detail[0]);
    // With a negative centre here the luminance is still queued, but with the first two details
    // alone and without the level's weighting.
    if (c >= 0) {
        VkfPlay_OddLookup(d[2], w, t.detail3);
        VkfPlay_OddLookup(d[3], w, t.detail4);
        VkfPlay_AddClamp(d[2], d[3], w, kDetailHigh, -kDetailHigh);
        VkfPlay_AddClamp(d[0], d[2], w, kDetailHigh, -kDetailHigh);
        // This stage does not push to the level queue, so the caller must have queued line c
        // before.
        VkfPlay_LevelGain(d[0], reinterpret_cast<const uint16_t*>(lineOf(s->level, c)), w, t.levelGain,
                          kLevelTableEntries, s->outputKind, work.levelFactor, work.levelGainEnable);
    }
    // The base and the detail source are pushed once each per call, so the number e means the same
    // row in both queues.
    const int16_t* b = lineOf(s->base, e);
    int16_t* y = VkfPlay_NextSlot(&s->outputLuma);
    for (uint16_t i = 0; i < w; ++i)
        y[i] = int16_t(std::clamp<int32_t>(int32_t(d[0][i]) + b[i], 0, s->outputHigh));
    VkfPlay_CommitSlot(&s->outputLuma);
}

void VkfPlay_OutputStage(VkfPlay_PathStages* s, int16_t line)
{
    const uint16_t w = s->width;
    const VkfPlay_WorkParams& work = s->params->work;
    const VkfPlay_PathTables& t = s->tables;
    // The plain kind skips the tone tables, the chroma limit and the cross-mix; the level offsets,
    // the excess and the chroma gains apply to it too.
    const bool toned = s->outputKind != kOutputKindPlain;
    int16_t* const* rgb = s->rgb;
    // The luminance used here is the chroma path's own and serves to get Cr and Cb. The sharpened
    // line from the output queue takes its place below.
    VkfPlay_YDiffToRgb(reinterpret_cast<const uint16_t*>(s->chromaLine[2]), s->chromaLine[0], s->chromaLine[1],
                       rgb[0], rgb[1], rgb[2], w);
    for (int k = 0; k < 3; ++k) {
        VkfPlay_SubtractClamp(rgb[k], w, kSampleHigh, 0, work.levelOffsets[k + 1]);
        if (toned)
            VkfPlay_LookupSigned(rgb[k], w, t.rgbTone, kSampleHigh, 0);
    }
    VkfPlay_RgbToCrCb(rgb[0], rgb[1], rgb[2], s->cr, s->cb, w);
    if (toned) {
        VkfPlay_ChromaLimit(s->cr, s->cb, w, t.chromaLimit);
        VkfPlay_ChromaCrossMix(s->cr, s->cb, w, s->params->mix);
    }
    const int16_t* luma = lineOf(s->outputLuma, line);
    // outputHigh can be set above 8191, so the line is limited again before it indexes the tone
    // table: 9000 becomes 8191.
    for (uint16_t i = 0; i < w; ++i)
        s->y[i] = uint16_t(std::clamp<int32_t>(luma[i], 0, kSampleHigh));
    if (toned)
        VkfPlay_LookupUnsigned(s->y, w, t.luminanceTone, kSampleHigh);
    // The excess is taken from Cr and Cb before they are scaled; the other order would measure the
    // threshold against scaled values.
    VkfPlay_AddChromaExcess(s->y, s->cr, s->cb, w, work.crExcessGain, work.cbExcessGain, work.excessThreshold);
    VkfPlay_ChromaScale(s->cr, s->cb, w, work.cbChromaGain, work.crChromaGain);
    VkfPlay_YCrCbToRgb(s->y, s->cr, s->cb, reinterpret_cast<uint16_t*>(rgb[0]), reinterpret_cast<uint16_t*>(rgb[1]),
                       reinterpret_cast<uint16_t*>(rgb[2]), w);
    for (int k = 0; k < 3; ++k)
        VkfPlay_Clamp(rgb[k], w, kSampleHigh, 0);
}

int32_t VkfPlay_WriteOutputRow(VkfPlay_PathStages* s, qllStream* out, uint16_t left, uint16_t outputWidth, bool sixteen)
{
    const uint16_t* planes[3];
    // The line must hold at least left + outputWidth samples, as nothing is checked here.
    for (int k = 0; k < 3; ++k)
        planes[k] = reinterpret_cast<const uint16_t*>(s->rgb[k]) + left;
    VkfPlay_InterleaveLines(planes, outputWidth, 3, s->interleaved);
    const uint32_t values = uint32_t(outputWidth) * 3;
    uint32_t length = values;
    if (sixteen) {
        auto* wide = reinterpret_cast<uint16_t*>(s->bytes);
        // The top value 8191 becomes 65535, and 0 becomes 7.
        for (uint32_t i = 0; i < values; ++i)
            wide[i] = uint16_t(s->interleaved[i] * 8 + 7);
        length = values * 2;
    } else {
        // 8191 becomes 255 and 4096 becomes 128; a value above 8191 would wrap, which the clamp of
        // the output stage rules out.
        for (uint32_t i = 0; i < values; ++i)
            s->bytes[i] = uint8_t(s->interleaved[i] >> 5);
    }
    qllStatus status = 0;
    if (!out->write)
        return P01_MISSING;
    out->write(out->context, s->bytes, &length, &status);
    return status;
}

int32_t VkfPlay_EmitRow(VkfPlay_PathStages* s, qllStream* out, int16_t line, const VkfPlay_RowPlan& plan)
{
    VkfPlay_OutputStage(s, line);
    if (line - plan.rowsAbove > plan.top)
        if (const int32_t w = VkfPlay_WriteOutputRow(s, out, plan.left, plan.outputWidth, plan.sixteen))
            return w;
    return VkfPlay_ReportRow(out, line, plan);
}

int32_t VkfPlay_ReportRow(const qllStream* out, int32_t line, const VkfPlay_RowPlan& plan)
{
    const int32_t percent = ((line + plan.top) * 100 + 100) / plan.planeHeight;
    if (percent <= 99 && percent % 16 == 0 && percent > plan.lowestPercent)
        return VkfPlay_ReportPercent(out, uint16_t(percent));
    return 0;
}

int32_t VkfPlay_ReportPercent(const qllStream* out, uint16_t percent)
{
    if (!out || out->progressMode != QLL_PROGRESS_EVERY_STEP || !out->progress)
        return 0;
    qllStatus status = 0;
    out->progress(out->context, percent, &status);
    return status;
}

int32_t VkfPlay_ReportDone(const qllStream* out)
{
    if (!out || out->progressMode == QLL_PROGRESS_NONE || !out->progress)
        return 0;
    qllStatus status = 0;
    out->progress(out->context, QLL_PROGRESS_DONE, &status);
    return status;
}

}  // namespace p01
