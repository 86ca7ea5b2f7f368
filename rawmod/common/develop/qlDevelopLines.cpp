// The develop of lines: geometry, the stage graph, one pull of the output stage per line into
// the output stream with progress (on several threads in bands where the graph allows), and the
// thumbnail of the thumbnail modes.
#include <memory>

#include "develop/qlBandedLines.h"
#include "develop/qlDevelopGeometry.h"
#include "develop/qlDevelopThreads.h"
#include "develop/qlLineProgress.h"
#include "develop/qlPipelineAssembly.h"
#include "develop/qlThumbnail.h"
#include "module/qlcRawInfo.h"
#include "qlRawModStatus.h"
#include "stages/qlcOutputProc.h"
#include "streams/qlStreams.h"

namespace {

struct MemStreamDispose {
    void operator()(qllStream* s) const { qlDisposeMemStream(s, 1); }
};
using WorkStream = std::unique_ptr<qllStream, MemStreamDispose>;

int32_t pullLines(qlcOutputProc& output, const qlDevelopGeometry& g, qllStream* work, const qllStream* out)
{
    int32_t s = output.StartAt(g.output.top);
    if (s == 0)
        s = output.WriteLine(work);
    qlLineProgress progress(out, g);
    for (int32_t line = g.output.top + 1; s == 0 && line <= g.output.bottom; ++line) {
        s = progress.Line(line);
        if (s == 0)
            s = output.GetLine(line);
        if (s == 0)
            s = output.WriteLine(work);
    }
    return s;
}

// Bands pay for their starts only where there is more than one of them; their threads read the
// decoded plane through views of its buffer.
bool usesBands(const qlcPipeline& pipeline, const qlDevelopGeometry& g, const qllStream* plane)
{
    return int32_t(g.output.bottom) - g.output.top + 1 > kBandLines && qlGetMemStreamBuffer(plane) &&
           pipeline.RunsInBands();
}

bool canWrite(const qllStream* s)
{
    return s && s->open && s->write && s->close;
}

}  // namespace

int32_t qlcRawInfo::DevelopLines(uint8_t outputKind, qllStream* out)
{
    if (!canWrite(out))
        return QL_RAW_MISSING;
    if (!context.profile || !context.profile->pipeline)
        return QL_RAW_UNSUPPORTED;
    qlDevelopGeometry g;
    const qlDevelopSteps* steps = context.profile->steps;
    const auto geometry = steps && steps->geometry ? steps->geometry : &qlComputeDevelopGeometry;
    if (const int32_t s = geometry(info.sensor, uint32_t(mode), *request, g))
        return s;
    qlWidenWholeFrameMargin(g, crop, context.profile->wholeFrameMargin);
    WorkStream work;
    if (g.thumbnail) {
        // Nobody reports progress through the work stream; the output stream gets the reports.
        work.reset(qlCreateGrowMemStream(uint32_t(g.outWidth) * uint32_t(g.outHeight) * 3, QLL_PROGRESS_NONE,
                                         nullptr, nullptr));
        if (!work || !qlGetMemStreamBuffer(work.get()))
            return QL_RAW_NO_MEMORY;
    }
    if (g.cropSet)
        crop = g.crop;
    int32_t status = 0;
    qllStream* plane = GetPlaneStream(&status);
    if (!plane)
        return status;

    const qlcDevelopParams& block = Block();
    const qlPipelineRecipe recipe{&context.profile->pipeline(),
                                  &qlColourStageMaker,
                                  {g.processing, g.output, info.sensor, g.scale, outputKind, plane},
                                  {block.detail == 1, block.noiseReduction != 0, request->kind == 1, request->scale,
                                   this},
                                  block.chromaMedian != 0,
                                  this,
                                  nullptr};
    int32_t s = 0;
    {
        qlcPipeline pipeline;
        s = pipeline.Build(recipe);
        qllStream* target = g.thumbnail ? work.get() : out;
        const int32_t threads = qlDevelopThreadCount(developThreads);
        if (s == 0 && threads > 1 && usesBands(pipeline, g, plane))
            s = qlWriteOpened(target, [&] { return qlPullLinesInBands(pipeline, recipe, g, threads, target, out); });
        else if (s == 0)
            s = qlWriteOpened(target, [&] { return pullLines(*pipeline.Output(), g, target, out); });
    }
    if (s == 0 && g.thumbnail) {
        // The thumbnail is made of what the lines wrote: the output area (the whole reduced
        // image unless the caller's request named a rectangle).
        const int32_t width = int32_t(g.output.right) - g.output.left + 1;
        const int32_t height = int32_t(g.output.bottom) - g.output.top + 1;
        const auto* pixels = static_cast<const uint8_t*>(qlGetMemStreamBuffer(work.get()));
        if (qlGetMemStreamLength(work.get()) != uint32_t(width) * uint32_t(height) * 3)
            s = QL_RAW_BAD_SETTING;
        else
            s = qlWriteThumbnail(pixels, width, height, out);
    }
    work.reset();
    if (s)
        return s;
    s = qllReportCompletion(out);
    if (s == 0) {
        completed = 1;
        if (request->kind == 1 && cash)
            cash->MarkFilled(g.scale);
    }
    return s;
}
