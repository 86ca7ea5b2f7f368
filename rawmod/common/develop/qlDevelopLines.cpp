// The develop of lines: geometry, the stage graph, one pull of the output stage per line into
// the output stream with progress, and the thumbnail of the thumbnail modes.
#include <memory>

#include "develop/qlDevelopGeometry.h"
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

// Reports the line loop's progress 7 ... 99, each value once, to an owner that wants every step.
class LineProgress {
public:
    LineProgress(const qllStream* out, const qlDevelopGeometry& g)
        : m_out(out), m_top(g.output.top), m_divisor(int32_t(g.processing.bottom) - g.output.top)
    {
    }
    int32_t Line(int32_t line)
    {
        if (m_divisor <= 0 || !m_out || m_out->progressMode != QLL_PROGRESS_EVERY_STEP || !m_out->progress)
            return 0;
        const int32_t p = ((line - m_top + 1) * 100) / m_divisor + 7;
        if (p < m_last + 1 || p > 99)
            return 0;
        m_last = p;
        return qllReportProgress(m_out, uint16_t(p));
    }

private:
    const qllStream* m_out;
    int32_t m_top;
    int32_t m_divisor;
    int32_t m_last = 0;
};

int32_t pullLines(qlcOutputProc& output, const qlDevelopGeometry& g, qllStream* work, const qllStream* out)
{
    qllStatus status = 0;
    work->open(work->context, QLL_OPEN_WRITE, &status);
    if (status)
        return status;
    int32_t s = output.StartAt(g.output.top);
    if (s == 0)
        s = output.WriteLine(work);
    LineProgress progress(out, g);
    for (int32_t line = g.output.top + 1; s == 0 && line <= g.output.bottom; ++line) {
        s = progress.Line(line);
        if (s == 0)
            s = output.GetLine(line);
        if (s == 0)
            s = output.WriteLine(work);
    }
    if (s)
        return s;
    work->close(work->context, &status);
    return status;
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
    if (const int32_t s = qlComputeDevelopGeometry(info.sensor, uint32_t(mode), *request, g))
        return s;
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
    const qlStageBuild build{g.processing, g.output, info.sensor, g.scale, outputKind, plane};
    const qlPipelineConditions conditions{block.detail == 1, block.noiseReduction != 0, request->kind == 1,
                                          request->scale};
    int32_t s = 0;
    {
        qlcPipeline pipeline;
        s = pipeline.Build(context.profile->pipeline(), &qlColourStageMaker, build, conditions,
                           block.chromaMedian != 0, this);
        if (s == 0)
            s = pullLines(*pipeline.Output(), g, g.thumbnail ? work.get() : out, out);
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
    if (s == 0)
        completed = 1;
    return s;
}
