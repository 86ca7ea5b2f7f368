#include "qlEC223DevelopLines.h"

#include <mutex>
#include <vector>

#include "develop/qlBandedLines.h"
#include "develop/qlDevelopGeometry.h"
#include "develop/qlDevelopThreads.h"
#include "develop/qlLineProgress.h"
#include "develop/qlPipelineAssembly.h"
#include "extra/qlEC223ExtraStageMakers.h"
#include "qlEC223Context.h"
#include "qlEC223ExtraValues.h"
#include "qlEC223Graph.h"
#include "qlEC223Layouts.h"
#include "qlEC223PreviewCash.h"
#include "qlRawModStatus.h"
#include "stages/qlcOutputProc.h"
#include "stages/qlcSrcStrmReader.h"
#include "streams/qlStreams.h"

namespace ec223 {

namespace {

constexpr int32_t kScale512 = 512;

// Writes the output stage's lines of the rectangle's area; the progress divides by the stage
// layout's lines, which include the margin below.
int32_t pullLines(qlcOutputProc& output, const qlStageBuild& b, qllStream* out)
{
    qlDevelopGeometry g{};
    g.output = b.output;
    g.processing = b.processing;
    qlLineProgress progress(out, g);
    int32_t s = output.StartAt(b.output.top);
    if (s == 0)
        s = output.WriteLine(out);
    for (int32_t line = b.output.top + 1; s == 0 && line <= b.output.bottom; ++line) {
        s = progress.Line(line);
        if (s == 0)
            s = output.GetLine(line);
        if (s == 0)
            s = output.WriteLine(out);
    }
    return s;
}

// The module's own stages take their develop values once, before their first line.
int32_t giveExtraParams(qlcPipeline& pipeline, qlcRawInfo* raw)
{
    std::vector<qlcImgProc*> stages;
    for (int32_t id = 0; id < kMaxStages; ++id)
        if (qlcImgProc* stage = pipeline.Stage(qlStageId(id)))
            stages.push_back(stage);
    qlGiveExtraParams(stages, qlEC223ExtraParamsOf(*qlContextOf(*raw), qlInfoOf(*raw)));
    return 0;
}

qlPipelineRecipe recipeOf(const qlPipelineTable& graph, const qlStageBuild& b, bool reduced, qlcRawInfo& raw)
{
    return {&graph, nullptr, b, {false, false, reduced, b.scale, &raw}, true, &raw, &giveExtraParams};
}

// Bands pay for their starts only where there is more than one of them; their threads read the
// decoded plane through views of its buffer.
bool usesBands(const qlcPipeline& pipeline, const qlStageBuild& b, int32_t threads)
{
    return threads > 1 && int32_t(b.output.bottom) - b.output.top + 1 > kBandLines && b.plane &&
           qlGetMemStreamBuffer(b.plane) && pipeline.RunsInBands();
}

// The lines of the built graph, in bands over the develop's threads where the graph allows.
int32_t writeLines(qlcPipeline& pipeline, const qlPipelineRecipe& recipe, qlcRawInfo& raw, qllStream* out)
{
    const qlStageBuild& b = recipe.build;
    const int32_t threads = qlDevelopThreadCount(raw.developThreads);
    if (!usesBands(pipeline, b, threads))
        return pullLines(*pipeline.Output(), b, out);
    qlDevelopGeometry g{};
    g.output = b.output;
    g.processing = b.processing;
    return qlPullLinesInBands(pipeline, recipe, g, threads, out, out);
}

qllStream* planeStream(qlcRawInfo& raw, int32_t* status)
{
    qllStream* plane = qlGetPlaneStream(raw, status);
    if (!plane && *status == 0)
        *status = QL_RAW_CORRUPT;
    return plane;
}

int32_t outWidthOf(const qlcImgLayout& l)
{
    return int32_t(l.right) - l.left + 1;
}

int32_t outHeightOf(const qlcImgLayout& l)
{
    return int32_t(l.bottom) - l.top + 1;
}

// The reduced develops' common road once the layouts are set: graph, lines, completion.
int32_t developReduced(const qlPipelineTable& graph, qlcRawInfo& raw, const qlStageBuild& b, qllStream* out)
{
    qlcPipeline pipeline;
    const qlPipelineRecipe recipe = recipeOf(graph, b, true, raw);
    if (const int32_t s = pipeline.Build(recipe))
        return s;
    if (const int32_t s = writeLines(pipeline, recipe, raw, out))
        return s;
    qlEC223Context& c = *qlContextOf(raw);
    c.developCompleted = 1;
    raw.cash->MarkFilled(c.request.scale);
    c.request.outWidth = outWidthOf(b.output);
    c.request.outHeight = outHeightOf(b.output);
    return 0;
}

qlStageBuild reducedBuild(qlcRawInfo& raw, uint8_t outputKind)
{
    qlStageBuild b{};
    b.sensor = qlInfoOf(raw).sensorLayout;
    b.scale = qlContextOf(raw)->request.scale;
    b.outputKind = outputKind;
    b.output = b.sensor;
    qlScaleLayout(b.scale, b.output);
    return b;
}

// The request's rectangle on the scaled layout, then the stages' margins; the decimation reads
// the partial-area decision from the RAW object (the reduced develops run on one task).
int32_t narrowToRequest(qlcRawInfo& raw, qlStageBuild& b)
{
    const qlDevT_Dimension& r = qlContextOf(raw)->request;
    int16_t partial = 0;
    if (const int32_t s = qlSetRequestArea(r.left, r.right, r.top, r.bottom, &partial, b.output))
        return s;
    raw.crop = partial;
    b.processing = b.output;
    qlAddMargins(b.scale, b.processing);
    return 0;
}

}  // namespace

int32_t qlDevelopLinesOn(const qlPipelineTable& graph, qlcRawInfo& raw, qlDevelopBand& band)
{
    qlStageBuild b{};
    b.sensor = qlInfoOf(raw).sensorLayout;
    b.output = b.sensor;
    if (const int32_t s = qlSetRequestArea(band.left, band.right, band.top, band.bottom, &band.partialArea, b.output))
        return s;
    b.processing = b.output;
    qlAddMargins(0, b.processing);
    b.scale = qlcImgProc::kFullScale;
    b.outputKind = band.outputKind;
    int32_t status = 0;
    if (!(b.plane = planeStream(raw, &status)))
        return status;
    qlEC223Context& c = *qlContextOf(raw);
    qlcPipeline pipeline;
    const qlPipelineRecipe recipe = recipeOf(graph, b, false, raw);
    {
        if (!c.developRegion)
            return QL_RAW_CORRUPT;
        std::lock_guard<std::mutex> inside(*c.developRegion);
        if (const int32_t s = pipeline.Build(recipe))
            return s;
    }
    if (const int32_t s = writeLines(pipeline, recipe, raw, band.out))
        return s;
    band.outWidth = outWidthOf(b.output);
    band.outHeight = outHeightOf(b.output);
    return 0;
}

int32_t qlDevelopScaledOn(const qlPipelineTable& graph, qlcRawInfo& raw, uint8_t outputKind, qllStream* out)
{
    qlStageBuild b = reducedBuild(raw, outputKind);
    if (b.scale <= kScale512 || b.scale >= qlcImgProc::kFullScale)
        return QL_RAW_CORRUPT;
    if (const int32_t s = narrowToRequest(raw, b))
        return s;
    int32_t status = 0;
    if (!(b.plane = planeStream(raw, &status)))
        return status;
    return developReduced(graph, raw, b, out);
}

int32_t qlDevelopAt512On(const qlPipelineTable& graph, qlcRawInfo& raw, uint8_t outputKind, qllStream* out)
{
    qlStageBuild b = reducedBuild(raw, outputKind);
    if (b.scale != kScale512)
        return QL_RAW_UNSUPPORTED;
    // The stored image fills the cache of the whole scaled frame before the rectangle narrows it.
    if (const int32_t s = qlMakePreviewCash(raw, b.output))
        return s;
    if (const int32_t s = narrowToRequest(raw, b))
        return s;
    return developReduced(graph, raw, b, out);
}

namespace {

int32_t fullLines(qlcRawInfo& raw, qlDevelopBand& band)
{
    return qlDevelopLinesOn(qlEC223FullGraph(), raw, band);
}

int32_t at512(qlcRawInfo& raw, uint8_t outputKind, qllStream* out)
{
    return qlDevelopAt512On(qlEC223At512Graph(), raw, outputKind, out);
}

int32_t scaled(qlcRawInfo& raw, uint8_t outputKind, qllStream* out)
{
    return qlDevelopScaledOn(qlEC223ReducedGraph(), raw, outputKind, out);
}

}  // namespace

const qlEC223Develops kEC223Develops = {&fullLines, &at512, &scaled};

}  // namespace ec223
