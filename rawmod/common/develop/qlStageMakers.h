// How the stages of a develop are made: one maker per stage id, taking from the develop's
// geometry the arguments its constructor needs. The framework's stages have their makers here,
// the colour stages theirs in colour/, and a module that adds stages names its own maker lookup
// in its pipeline table. A stage without a maker is simply not built; a develop whose graph
// needs it answers 7.
#pragma once

#include <stdint.h>

#include <memory>
#include <span>

#include "develop/qlPipelineTable.h"
#include "qlcImgLayout.h"
#include "qllStream.h"

class qlcImgProc;

// Everything a stage constructor of the pipelines may take.
struct qlStageBuild {
    qlcImgLayout processing;  // M: the layout every stage of the graph works on
    qlcImgLayout output;      // A: the columns and lines that are written out
    qlcImgLayout sensor;      // the sensor record of the develop information, unscaled
    int32_t scale;            // S, the working scale in 1/4096
    uint8_t outputKind;       // 4 or 0x87: 8-bit RGB, 7: 16-bit RGB
    qllStream* plane;         // the decoded sensor plane
};

// A stage id and the maker that builds it; each lookup is a table of these.
struct qlStageMakerEntry {
    qlStageId id;
    qlStageMaker make;
};

// The maker that makers gives id, or null.
qlStageMaker qlFindStageMaker(std::span<const qlStageMakerEntry> makers, qlStageId id);

// Most stages work on the processing layout with 32-bit samples.
inline constexpr int32_t kStageSamples = 4;

template <typename Stage>
std::unique_ptr<qlcImgProc> qlOnProcessing(const qlStageBuild& b)
{
    return std::make_unique<Stage>("", b.processing, kStageSamples);
}

// The luminance stages take an option word, 0 in every graph.
template <typename Stage>
std::unique_ptr<qlcImgProc> qlWithOption(const qlStageBuild& b)
{
    return std::make_unique<Stage>("", b.processing, kStageSamples, 0);
}

// The output stage's samples: 16 bits for 16-bit RGB, 8 bits otherwise.
int32_t qlOutputSampleBytes(const qlStageBuild& b);

// The output stage works on the processing layout with three samples a pixel, writing the
// columns of the output layout.
template <typename Stage>
std::unique_ptr<qlcImgProc> qlInterleavedOutput(const qlStageBuild& b)
{
    qlcImgLayout interleaved = b.processing;
    interleaved.width = uint16_t(3 * b.processing.width);
    return std::make_unique<Stage>("", interleaved, qlOutputSampleBytes(b), &b.output);
}

// The chroma suppression takes its tables from the develop, not a sample size.
template <typename Stage>
std::unique_ptr<qlcImgProc> qlSuppression(const qlStageBuild& b)
{
    return std::make_unique<Stage>("", b.processing);
}

template <typename Stage>
std::unique_ptr<qlcImgProc> qlChromaMedian(const qlStageBuild& b)
{
    return std::make_unique<Stage>("", b.processing, int16_t(1));
}

// The reduced path's decimation samples by the window of the working scale.
template <typename Stage>
std::unique_ptr<qlcImgProc> qlDecimation(const qlStageBuild& b)
{
    return std::make_unique<Stage>("", b.processing, kStageSamples, Stage::WindowForScale(b.scale), b.scale);
}

// The reduced path's white balance is also told the working scale.
template <typename Stage>
std::unique_ptr<qlcImgProc> qlReducedWhiteBalance(const qlStageBuild& b)
{
    return std::make_unique<Stage>("", b.processing, kStageSamples, b.scale);
}

// The maker of a stage of the framework, or null.
qlStageMaker qlFrameworkStageMaker(qlStageId id);
// The maker of a colour stage, or null while the framework has no such stage.
qlStageMaker qlColourStageMaker(qlStageId id);
// The maker of a detail stage (sharpening, luminance detail, noise reduction, reduced-size path).
qlStageMaker qlDetailStageMaker(qlStageId id);
