// The module's graph, derived from the reference graph, against the graph as its driver wires it:
// each consumer's inputs in slot order on both paths, and the stage class in each place.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "qlP02TarnPipeline.h"

namespace p02_pipeline_test {

using Inputs = std::map<int, std::vector<int>>;

// Appending in table order makes each vector a consumer's slot order, so swapping two links of one
// consumer fails the comparison, while interleaving links of different consumers does not. A link
// listed twice shows up as an extra input.
Inputs inputsOf(std::span<const qlStageLink> links)
{
    Inputs m;
    for (const qlStageLink& l : links) {
        // The condition is checked by address for being one of three known functions, but it is
        // not kept in the map, so the comparisons below don't pin down which condition a given
        // link carries.
        EXPECT_TRUE(l.when == &qlLinkWhen::Always || l.when == &qlLinkWhen::ScaleZero ||
                    l.when == &qlLinkWhen::ScaleNonZero);
        m[l.consumer].push_back(l.input);
    }
    return m;
}

TEST(P02Pipeline, WiresTheFamilyAsItsDriverDoes)
{
    const qlPipelineTable& t = p02::qlP02Pipeline();
    // Keys come from consumers alone, so a stage without inputs has none: kSrcStrmReader appears
    // as the input of kWB and not as a key.
    const Inputs full = {
        {kYuv2RgbOut, {kColor, kYMain}},
        {kYMain, {kRamen2YMix, kColor, kHAPC, kRAPC, kVAPC}},
        {kRamen2YMix, {kAFilter, kHorFilter, kHokan_VH, kHokan}},
        {kAFilter, {kMakeVHDiff, kVerLpfForAFilter, kHorFilter, kAFilterHokanHor}},
        {kHorFilter, {kVerLpfForAFilter}},
        {kVerLpfForAFilter, {kWB}},
        {kAFilterHokanHor, {kWB}},
        {kHAPC, {kRamen2YMix}},
        {kRAPC, {kAFilterHokanHor}},
        {kVAPC, {kAFilterHokanHor}},
        {kColor, {kCSup, kMatrix}},
        {kCSup, {kMatrix, kHorFilter, kHokan_VH}},
        {kMatrix, {kHokan_VH, kCrCbMedian}},
        {kCrCbMedian, {kHokan}},
        {kHokan, {kMakeVHDiff, kWB}},
        {kHokan_VH, {kWB, kMakeVHDiff}},
        {kMakeVHDiff, {kWB}},
        {kWB, {kSrcStrmReader}},
    };
    // Both inputs of kPreWB_MakeRGBGOG are expected together, because inputsOf lists a link
    // whatever its condition.
    const Inputs reduced = {
        {kYuv2RgbOut, {kColor, kYMain}},
        {kYMain, {kRamen2YMix, kColor, kPreAPC}},
        {kPreAPC, {kRamen2YMix, kPreY2BC_BcGain, kPreWB_MakeRGBGOG}},
        {kPreY2BC_BcGain, {kPreWB_MakeRGBGOG}},
        {kRamen2YMix, {kPreWB_MakeRGBGOG}},
        {kColor, {kCSup, kMatrix}},
        {kCSup, {kMatrix, kPreWB_MakeRGBGOG}},
        {kMatrix, {kPreWB_MakeRGBGOG}},
        {kPreWB_MakeRGBGOG, {kPreMabiki, kPreHokanVH}},  // by the request's scale
        {kPreMabiki, {kPreHokanVH}},
        {kPreHokanVH, {kSrcStrmReader}},
    };
    EXPECT_EQ(inputsOf(t.full), full);
    EXPECT_EQ(inputsOf(t.reduced), reduced);
    EXPECT_EQ(t.output, kYuv2RgbOut);

    // If the stage table listed an id twice, the later entry's class would overwrite the earlier
    // one here.
    std::map<int, std::string> classes;
    for (const qlStageEntry& s : t.stages)
        classes[s.id] = s.className;
    // One stage table serves both paths, so a stage found in both graphs, such as kColor or
    // kYMain, has a single class. Comparing whole maps makes a missing or an added stage fail as
    // well as a wrong class.
    const std::map<int, std::string> expected = {
        {kSrcStrmReader, "qlcSrcStrmReader"},        {kWB, "qlcWBProcTarn"},
        {kMakeVHDiff, "qlcMakeVHDiffProcTarn"},      {kHokan_VH, "qlcHokan_VHTarn"},
        {kHokan, "qlcHokanProcTarn"},                {kCrCbMedian, "qlcCrCbMedianProc"},
        {kMatrix, "qlcMatrixProcTarn"},              {kCSup, "qlcCSupProcTarn"},
        {kColor, "qlcColorProcsTarn"},               {kVerLpfForAFilter, "qlcVerLpfForAFilterProc"},
        {kHorFilter, "qlcHorFilterProc"},            {kAFilterHokanHor, "qlcAFilterHokanHorProc"},
        {kAFilter, "qlcAFilterProcTarn"},            {kRamen2YMix, "qlcRamen2YMixProcsTarn"},
        {kYMain, "qlcYMainProcsTarn"},               {kHAPC, "qlcHAPC_ProcsTarn"},
        {kRAPC, "qlcRAPC_ProcsTarn"},                {kVAPC, "qlcVAPC_ProcsTarn"},
        {kYuv2RgbOut, "qlcYuv2RgbOutProcTarn"},      {kPreMabiki, "qlcPreMabikiProcs"},
        {kPreHokanVH, "qlcPreHokanVHProcs"},         {kPreWB_MakeRGBGOG, "qlcPreWB_MakeRGBGOGProcs"},
        {kPreY2BC_BcGain, "qlcPreY2BC_BcGainProcs"}, {kPreAPC, "qlcPreAPCProcs"},
    };
    EXPECT_EQ(classes, expected);
}

}  // namespace p02_pipeline_test
