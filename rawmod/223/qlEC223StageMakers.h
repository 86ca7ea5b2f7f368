// How the EC223 module makes the stages of its graphs: one row a stage id in
// qlEC223StageMakers.cpp, naming the maker of the stage's class. The makers below take from the
// develop's geometry what each constructor shape of the module's stages needs:
//   qlOnStageLayout<T>        T("", stage layout, 4)
//   qlWithOptionZero<T>       T("", stage layout, 4, 0)          the stages with an extra argument 0
//   qlWithoutSampleSize<T>    T("", stage layout)
//   qlTapFilter<T>            T("", 3, stage layout, 4, 1), taps 1, 2, 1 with normalising value 1
//   qlMedianOne<T>            T("", stage layout, median setting 1)
//   qlRgbOutput<T>            T("", stage layout three samples a pixel wide, 2 for 16-bit output
//                               else 1, &rectangle layout)
// The module's own detectors, noise reductions, jaggy family and wide chroma filters have rows
// naming their kind, by which their makers know them (extra/qlEC223ExtraStageMakers.h).
// A stage of a graph with no row is not built; a develop whose links reach it answers
// kStageNotBuilt (qlEC223Graph.h), and qlEC223MissingStages names it.
#pragma once

#include <memory>
#include <vector>

#include "develop/qlStageMakers.h"
#include "stages/qlcImgProc.h"

namespace ec223 {

constexpr int32_t kStageSamples = 4;

template <typename Stage>
std::unique_ptr<qlcImgProc> qlOnStageLayout(const qlStageBuild& b)
{
    return std::make_unique<Stage>("", b.processing, kStageSamples);
}

template <typename Stage>
std::unique_ptr<qlcImgProc> qlWithOptionZero(const qlStageBuild& b)
{
    return std::make_unique<Stage>("", b.processing, kStageSamples, 0);
}

template <typename Stage>
std::unique_ptr<qlcImgProc> qlWithoutSampleSize(const qlStageBuild& b)
{
    return std::make_unique<Stage>("", b.processing);
}

template <typename Stage>
std::unique_ptr<qlcImgProc> qlTapFilter(const qlStageBuild& b)
{
    auto f = std::make_unique<Stage>("", 3, b.processing, kStageSamples, 1);
    static constexpr int32_t kTaps[] = {1, 2, 1};
    f->SetTaps(kTaps, 1);
    return f;
}

template <typename Stage>
std::unique_ptr<qlcImgProc> qlMedianOne(const qlStageBuild& b)
{
    return std::make_unique<Stage>("", b.processing, int16_t(1));
}

// The layout of an output stage: the stage layout with three samples a pixel.
qlcImgLayout qlTripledLayout(qlcImgLayout layout);
// 16-bit samples for output kind 7 at every scale, 8-bit ones for the other kinds.
int32_t qlOutputSampleSize(const qlStageBuild& b);

template <typename Stage>
std::unique_ptr<qlcImgProc> qlRgbOutput(const qlStageBuild& b)
{
    return std::make_unique<Stage>("", qlTripledLayout(b.processing), qlOutputSampleSize(b), &b.output);
}

// The maker of a stage id, or null while the module has none.
qlStageMaker qlEC223StageMaker(qlStageId id);

// The classes of the graph's stages that have no maker, in the graph's order.
std::vector<const char*> qlEC223MissingStages(const qlPipelineTable& graph);

}  // namespace ec223
