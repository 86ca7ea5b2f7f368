// The EC223 stage graphs against the camera's graph as written down: the 63 stages of the
// full-size graph in their order of construction with their kinds, each consumer's inputs in
// slot order under each combination of the switches, the links of the reduced develops, and
// the stages a develop builds but leaves off its road, and lines pulled through the module's own
// stages under every combination of the switches.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Ec223CameraFile.h"
#include "Ec223Objects.h"
#include "develop/qlPipelineAssembly.h"
#include "extra/qlEC223ExtraStageMakers.h"
#include "qlEC223Context.h"
#include "qlEC223Graph.h"
#include "qlEC223SensitivityParams.h"
#include "qlEC223StageMakers.h"
#include "support/Ec223ExtraRig.h"

using namespace rawtest;
using namespace ec223;

namespace ec223graph {

// The full-size graph's stages in the order they are built, with their kinds.
const char* const kBuildOrder =
    "qlcSrcStrmReader 6, qlcWBProc 30, qlcHokan_VH 36, qlcMakeVHDiffProc 4, qlcHokanProc 2, "
    "qlcCrCbMedianProc 16, qlcMatrixProc 14, qlcCSupProc 13, qlcColorProcs 15, qlcTintsetProc 49, "
    "qlcVerLpfForAFilterProc 31, qlcVerLpfForAFilterProc2 38, qlcHorFilterProc 3, qlcAFilterHokanHorProc 32, "
    "qlcHpaiNotch 37, qlcAFilterProc 33, qlcRamen2YMixProcs 34, qlcYMainProcs 29, qlcYCompProcs 51, "
    "qlcHAPC_Procs 19, qlcRAPC_Procs 20, qlcAAPC_Procs 21, qlcVAPC_Procs 23, qlcY2BC_BcGainProcs 24, "
    "qlcYApcGainProcs 25, qlcLG_F_DET1Proc 88, qlcLG_F_DET2Proc 89, qlcLG_F_DET3Proc 90, qlcLG_C_DETProc 91, "
    "qlcLG_BC_GAINProc 92, qlcSK_BC_Fdet11Proc 93, qlcSK_BC_Fdet12Proc 94, qlcSK_BC_Fdet2Proc 95, "
    "qlcSK_BC_Fdet3Proc 96, qlcSK_BC1Proc 97, qlcSK_BC2Proc 98, qlcCNRProc 54, qlcYNRedgeSigProc 56, "
    "qlcYNRhFilProc 57, qlcYNRmixKDetProc 58, qlcOnlyRamenProc 55, qlcJaggy_DC_BASW_OGProc 60, "
    "qlcJaggy_SWY_HV_FILProc_1 61, qlcJaggy_SWY_HV_FILProc_2 62, qlcJaggy_SWY_HV_FILProc_3 63, "
    "qlcJaggy_SWY_HV_FILProc_4 64, qlcJaggy_SWY_USE_DetProc_1 65, qlcJaggy_SWY_USE_DetProc_2 66, "
    "qlcJaggy_SWY_OG_Rate_APCProc 67, qlcJaggy_OG_USE_DetProc 85, qlcJaggy_OG_USE_Det_1_Proc_1 77, "
    "qlcJaggy_OG_USE_Det_1_Proc_2 79, qlcJaggy_OG_USE_Det_2_Proc 80, qlcJaggy_OG_USE_Det_3_Proc_1 81, "
    "qlcJaggy_OG_USE_Det_3_Proc_2 82, qlcJaggy_OG_USE_Det_3_Proc_3 83, qlcJaggy_OG_USE_Det_4_Proc 84, "
    "qlcJaggyProc 59, qlcVK2YNR_VProc 86, qlcVK2YNR_HProc 87, qlcPonyHProc 99, qlcPonyVProc 100, "
    "qlcYuv2RgbOutProc 28";

// Each consumer's inputs in slot order; a condition in brackets holds for that input alone, one
// before the colon for the whole row.
const char* const kInputs[] = {
    "qlcYuv2RgbOutProc: qlcTintsetProc",
    "qlcTintsetProc: qlcColorProcs, qlcYCompProcs, qlcPonyVProc [ponyOn]",
    "qlcPonyVProc: qlcPonyHProc [ponyOn]",
    "qlcYCompProcs: qlcPonyVProc [ponyOn], qlcYMainProcs, qlcColorProcs, qlcVK2YNR_HProc [vk2NrOn], "
    "qlcJaggyProc [jaggyOn]",
    "qlcPonyHProc: qlcColorProcs [ponyOn], qlcYMainProcs [ponyOn], qlcJaggyProc [ponyOn and jaggyOn], "
    "qlcVK2YNR_HProc [ponyOn and vk2NrOn]",
    "qlcVK2YNR_HProc: qlcVK2YNR_VProc [vk2NrOn]",
    // The sigma filter reads the jaggy merge stage only beside the jaggy family, whose inputs
    // it has only then; without it, the main luminance.
    "qlcVK2YNR_VProc: qlcJaggyProc [vk2NrOn and jaggyOn], qlcYMainProcs [vk2NrOn and not jaggyOn]",
    "qlcJaggyProc [jaggyOn]: qlcJaggy_OG_USE_DetProc, qlcJaggy_SWY_USE_DetProc_2, qlcJaggy_DC_BASW_OGProc, "
    "qlcJaggy_SWY_OG_Rate_APCProc, qlcYApcGainProcs, qlcRamen2YMixProcs",
    "qlcJaggy_SWY_OG_Rate_APCProc [jaggyOn]: qlcJaggy_SWY_USE_DetProc_2, qlcJaggy_SWY_HV_FILProc_4, "
    "qlcJaggy_SWY_HV_FILProc_3, qlcRamen2YMixProcs, qlcLG_BC_GAINProc",
    "qlcJaggy_SWY_USE_DetProc_2 [jaggyOn]: qlcJaggy_SWY_USE_DetProc_1, qlcJaggy_DC_BASW_OGProc",
    "qlcJaggy_SWY_USE_DetProc_1 [jaggyOn]: qlcHokanProc",
    "qlcJaggy_OG_USE_DetProc [jaggyOn]: qlcJaggy_OG_USE_Det_4_Proc, qlcJaggy_OG_USE_Det_3_Proc_3, "
    "qlcJaggy_OG_USE_Det_2_Proc, qlcJaggy_OG_USE_Det_1_Proc_2",
    "qlcJaggy_OG_USE_Det_4_Proc [jaggyOn]: qlcJaggy_DC_BASW_OGProc, qlcHokanProc",
    "qlcJaggy_OG_USE_Det_3_Proc_3 [jaggyOn]: qlcJaggy_OG_USE_Det_3_Proc_2",
    "qlcJaggy_OG_USE_Det_3_Proc_2 [jaggyOn]: qlcJaggy_OG_USE_Det_3_Proc_1, qlcJaggy_DC_BASW_OGProc",
    "qlcJaggy_OG_USE_Det_3_Proc_1 [jaggyOn]: qlcWBProc",
    "qlcJaggy_OG_USE_Det_2_Proc [jaggyOn]: qlcJaggy_DC_BASW_OGProc, qlcHokanProc",
    "qlcJaggy_OG_USE_Det_1_Proc_2 [jaggyOn]: qlcJaggy_OG_USE_Det_1_Proc_1, qlcJaggy_DC_BASW_OGProc, "
    "qlcMakeVHDiffProc",
    "qlcJaggy_OG_USE_Det_1_Proc_1 [jaggyOn]: qlcWBProc",
    "qlcJaggy_SWY_HV_FILProc_4 [jaggyOn]: qlcJaggy_SWY_HV_FILProc_3, qlcJaggy_SWY_HV_FILProc_2",
    "qlcJaggy_SWY_HV_FILProc_3 [jaggyOn]: qlcJaggy_SWY_HV_FILProc_2, qlcJaggy_SWY_HV_FILProc_1",
    "qlcJaggy_SWY_HV_FILProc_2 [jaggyOn]: qlcJaggy_SWY_HV_FILProc_1",
    "qlcJaggy_SWY_HV_FILProc_1 [jaggyOn]: qlcWBProc",
    "qlcJaggy_DC_BASW_OGProc [jaggyOn]: qlcHokanProc",
    "qlcYMainProcs: qlcRamen2YMixProcs, qlcYApcGainProcs",
    "qlcRamen2YMixProcs: qlcHokan_VH, qlcHokanProc, qlcAFilterProc, qlcHorFilterProc, qlcOnlyRamenProc, "
    "qlcYNRmixKDetProc [ynrOn]",
    "qlcYNRmixKDetProc [ynrOn]: qlcHokanProc, qlcOnlyRamenProc, qlcYNRhFilProc, qlcYNRedgeSigProc",
    "qlcYNRhFilProc [ynrOn]: qlcWBProc",
    "qlcYNRedgeSigProc [ynrOn]: qlcWBProc",
    "qlcOnlyRamenProc: qlcAFilterProc, qlcHorFilterProc",
    "qlcAFilterProc: qlcMakeVHDiffProc, qlcVerLpfForAFilterProc2, qlcHorFilterProc, qlcAFilterHokanHorProc, "
    "qlcHokanProc",
    "qlcHorFilterProc: qlcVerLpfForAFilterProc",
    "qlcVerLpfForAFilterProc: qlcWBProc",
    "qlcVerLpfForAFilterProc2: qlcWBProc",
    "qlcAFilterHokanHorProc: qlcWBProc",
    "qlcYApcGainProcs: qlcRamen2YMixProcs, qlcHAPC_Procs, qlcRAPC_Procs, qlcVAPC_Procs, qlcAAPC_Procs",
    "qlcAAPC_Procs: qlcAFilterProc, qlcLG_BC_GAINProc",
    "qlcRAPC_Procs: qlcHpaiNotch, qlcLG_BC_GAINProc",
    "qlcVAPC_Procs: qlcHpaiNotch, qlcLG_BC_GAINProc",
    "qlcHAPC_Procs: qlcOnlyRamenProc, qlcLG_BC_GAINProc",
    "qlcHpaiNotch: qlcWBProc",
    "qlcY2BC_BcGainProcs: qlcWBProc, qlcCSupProc",
    "qlcLG_BC_GAINProc: qlcSK_BC2Proc, qlcLG_C_DETProc, qlcLG_F_DET3Proc, qlcY2BC_BcGainProcs, qlcCSupProc",
    "qlcSK_BC2Proc: qlcSK_BC1Proc",
    "qlcSK_BC1Proc: qlcHokanProc, qlcCSupProc, qlcSK_BC_Fdet3Proc",
    "qlcSK_BC_Fdet3Proc: qlcSK_BC_Fdet2Proc",
    "qlcSK_BC_Fdet2Proc: qlcSK_BC_Fdet12Proc, qlcMakeVHDiffProc, qlcCSupProc",
    "qlcSK_BC_Fdet12Proc: qlcSK_BC_Fdet11Proc",
    "qlcSK_BC_Fdet11Proc: qlcWBProc",
    "qlcLG_C_DETProc: qlcHokanProc, qlcCSupProc",
    "qlcLG_F_DET3Proc: qlcLG_F_DET2Proc",
    "qlcLG_F_DET2Proc: qlcMakeVHDiffProc, qlcCSupProc, qlcLG_F_DET1Proc",
    "qlcLG_F_DET1Proc: qlcWBProc",
    "qlcColorProcs: qlcCSupProc, qlcMatrixProc",
    "qlcCSupProc: qlcMatrixProc, qlcHorFilterProc, qlcHokan_VH",
    "qlcMatrixProc: qlcHokan_VH, qlcCrCbMedianProc, qlcCNRProc [cnrOn]",
    "qlcCNRProc [cnrOn]: qlcCrCbMedianProc, qlcHokanProc",
    "qlcCrCbMedianProc: qlcHokanProc",
    "qlcHokanProc: qlcMakeVHDiffProc, qlcWBProc",
    "qlcHokan_VH: qlcWBProc, qlcMakeVHDiffProc",
    "qlcMakeVHDiffProc: qlcWBProc",
    "qlcWBProc: qlcSrcStrmReader",
};

// The tests fill this by position in brace lists, so the order of the members matters: {true,
// false, true, false, false} is pony with vk2Nr. expectedInputs reads the five flags to predict
// the links, and Object::set writes the same five into the camera object.
struct Switches {
    bool pony, jaggy, vk2Nr, ynr, cnr;
};

// Evaluates a bracketed condition of the input table. The grammar is a list of switch names joined
// by "and", where "not" turns round the one name after it; there is no "or" and no grouping. With
// vk2Nr and jaggy both on, "vk2NrOn and not jaggyOn" gives true for the first name and false for
// the second, so false.
bool holds(const std::string& condition, const Switches& s)
{
    // An input or a row without brackets is taken under any setting of the switches.
    if (condition.empty())
        return true;
    bool all = true, negate = false;
    std::istringstream words(condition);
    for (std::string w; words >> w;) {
        if (w == "and")
            continue;
        if (w == "not") {
            negate = true;
            continue;
        }
        // A name outside these five fails the test through the comma expression and then counts as
        // off, so a misspelt condition in the table is reported and does not pass for a switch
        // that is off.
        const bool on = w == "ponyOn"    ? s.pony
                        : w == "jaggyOn" ? s.jaggy
                        : w == "vk2NrOn" ? s.vk2Nr
                        : w == "ynrOn"   ? s.ynr
                        : w == "cnrOn"   ? s.cnr
                                         : (ADD_FAILURE() << "condition " << w, false);
        // The inequality is an exclusive or: a plain name has to be on, a negated one off.
        all = all && on != negate;
        // The negation is spent on one name; left standing, it would also turn round the names
        // that follow.
        negate = false;
    }
    return all;
}

std::string trimmed(std::string s)
{
    // Spaces are the one kind of blank removed, which is enough for the table's rows, joined from
    // literals with ", " between the items.
    const auto a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    // Both searches fail together on an empty or all-blank string, and substr from npos would
    // throw, so that case returns early.
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// "name [condition]" into the name and the condition.
std::pair<std::string, std::string> split(const std::string& item)
{
    // An item has at most one bracket, at its end; without one the whole text is the name and the
    // condition is empty, which holds() takes as true.
    const auto open = item.find('[');
    if (open == std::string::npos)
        return {trimmed(item), ""};
    // For "qlcPonyHProc [ponyOn]" the bracket opens at 13 and closes at 20, so the condition is
    // the 20 - 13 - 1 = 6 characters from 14 on, and the name loses the space before the bracket.
    return {trimmed(item.substr(0, open)), item.substr(open + 1, item.find(']') - open - 1)};
}

// The inputs each consumer takes under the switches, by class name.
std::map<std::string, std::vector<std::string>> expectedInputs(const Switches& s)
{
    // A consumer gets an entry when its first input holds, so one whose inputs are all switched
    // off is absent, not present with an empty list. Callers therefore look names up with find.
    std::map<std::string, std::vector<std::string>> inputs;
    for (const char* row : kInputs) {
        const std::string r = row;
        const auto colon = r.find(':');
        // The part before the colon has the same form as an input, so one parser reads both; a
        // condition found here applies to the whole row.
        const auto [consumer, rowCondition] = split(r.substr(0, colon));
        std::istringstream items(r.substr(colon + 1));
        // Items are cut at commas before their brackets are read, so a condition must not contain
        // a comma; the table joins its terms with "and".
        for (std::string item; std::getline(items, item, ',');) {
            const auto [input, condition] = split(item);
            // The row's condition and the input's own must both hold. Inputs are appended in the
            // order of the row, which is the order the linking test compares.
            if (holds(rowCondition, s) && holds(condition, s))
                inputs[consumer].push_back(input);
        }
    }
    return inputs;
}

// A stage that only carries its entry's kind, to be linked.
class Node : public qlcImgProc {
public:
    explicit Node(const qlStageEntry& e) : qlcImgProc(e.className, 1, qlcImgLayout{}, 4, 0), name(e.className)
    {
        // The kind is set here because the base constructor is not given it; without it the links
        // made over these nodes would not carry the kinds of the graph's rows.
        m_kind = e.kind;
    }
    // The test that uses these nodes compares links and pulls no lines, so there is nothing to
    // compute.
    int32_t ProcessLines(int32_t, int32_t) override { return 0; }
    // Kept so that a linked input can be traced back to its row: the linking test casts the input
    // to Node and compares this text with the input table.
    std::string name;
};

struct Object : Ec223Object {
    // A small camera file is enough, since the tests take from this object its switches, its
    // sensor layout and the raw handle they pass to the pipeline.
    Object() : Ec223Object(ec223File(16, 4, {1, 16, 0}).bytes()) {}
    // Writes the switches where the link conditions look them up. It changes the context in place,
    // so it has to run before the pipeline is linked; nodes linked earlier keep the inputs they
    // had.
    void set(const Switches& s)
    {
        qlEC223Context& c = *qlContextOf(*raw);
        c.developParams[kPonyOn] = s.pony ? 1 : 0;
        c.developParams[kJaggyOn] = s.jaggy ? 1 : 0;
        c.developParams[kYnrOn] = s.ynr ? 1 : 0;
        c.developParams[kCnrOn] = s.cnr ? 3 : 0;  // any nonzero value
        // This switch lives in the user parameters, unlike the other four, which are develop
        // parameters. It is a strength and not a flag, hence a value of 5 for on.
        c.userParams.vk2NrOn = s.vk2Nr ? 5 : 0;
    }
};

PlaneFunction noisy(int salt, int32_t base, int32_t spread)
{
    // The captures are by value, so the function outlives this call. The remainder keeps the
    // offset from base smaller than spread in size, and spread must not be zero; the salt tells
    // one plane's noise from another's.
    return [=](int x, int y) { return base + hashNoise(x, y, salt) % spread; };
}

// Develop values under which every stage has work to do.
qlEC223ExtraParams busyParams()
{
    // Fields not named below stay zero. The enable fields are among them: the caller sets those
    // from the switches, so these values alone turn no family on.
    qlEC223ExtraParams p{};
    p.skColourShiftSel = 2, p.skWeightShiftSel = 1, p.skSatGainSel = 3, p.skRelSel[0] = 4, p.skRelThreshold[0] = 20;
    p.skBoostMaskHue1 = 7, p.skBoostMaskHue2 = 7, p.skBoostMaskRel = 4, p.skBandHigh = 300;
    p.lgGainStart0 = 40, p.lgGainStart1 = 60, p.lgGainStart2 = 60, p.lgGainStart3 = 40, p.lgColourKnee1 = 20;
    p.lgColourKnee2 = 20, p.lgColourKnee3 = 40, p.lgColourSlopeSel1 = 3, p.lgColourBlendMode = 1;
    std::fill(p.cnrCurveStart, p.cnrCurveStart + 5, 100);
    p.cnrThresholdGain = 32;
    p.ynrLevelGainR = p.ynrLevelGainG = p.ynrLevelGainB = 128;
    for (auto& s : p.ynrCoringCurve)
        s = {4, 20};
    for (auto& s : p.ynrEdgeCurve)
        s = {0, 40};
    p.ynrEdgeGainSel = 1, p.ynrEdgeThresholdGain = 64, p.ynrBlendSlope = 8;
    p.jagLevelCurve[0] = 4, p.jagLevelCurve[2] = 8, p.jagLevelCurve[4] = 8, p.jagLevelCurve[6] = 8;
    p.jagLevelCurve[8] = 8, p.jagLevelCurve[9] = 8, p.jagLevelCurve[10] = 8;
    p.jagDet1DiagWeight = 8, p.jagDet1Threshold = 50, p.jagDet2Threshold = 50, p.jagDet3Threshold = 50;
    p.jagDet4Threshold = 50, p.jagDet1Slope = 1, p.jagDet2Slope = 1, p.jagDet3Slope = 1, p.jagDet4Slope = 1;
    p.jagSwyNegSlope = 8, p.jagSwyPosSlope = 8, p.jagSwyPosThreshold = 20, p.jagRateDiffShift = 1;
    p.jagRateCurve[0] = 16, p.jagDetailCurve[0] = 64, p.jagDetailCurve[1] = 64, p.jagDetailCurve[7] = 128;
    p.jagCoringCurve[7] = 4096, p.jagGainSel = 1;
    p.jagPosGainCurve[3] = p.jagPosGainCurve[4] = p.jagPosGainCurve[5] = 64;
    p.jagNegGainCurve[3] = p.jagNegGainCurve[4] = p.jagNegGainCurve[5] = 64;
    p.jagBaseCurve[0] = 2047, p.jagBaseCurve[2] = 256, p.jagBaseWeights[0] = p.jagBaseWeights[1] = p.jagBaseWeights[2] = 85;
    // Both directions of the filter get the same curve: seven points rising from 0 to 1024 in x,
    // all at y = 150, so the position on the curve does not change the value.
    for (qlKneeCurve* c : {&p.vk2YnrVCurve, &p.vk2YnrHCurve}) {
        const int32_t x[] = {0, 200, 400, 600, 800, 1000, 1024};
        std::copy(x, x + 7, c->x);
        std::fill(c->y, c->y + 7, 150);
        c->q0 = 64, c->z = 2;
    }
    p.ponyThreshold = 200, p.ponyCurveMode = 2, p.ponyCurveOffset = 4;
    return p;
}

// What the module's own stages read of the framework's stages that stand in for them: noise in
// each plane they read, of the range that plane has in a develop.
std::vector<PlaneFunction> standInPlanes(const qlStageEntry& e)
{
    // A null entry marks a plane that the module's stages do not read. It still has to be listed,
    // because the planes are found by position: kCSup's noise must sit at index 2. Each entry has
    // a salt of its own, so two planes of equal range differ.
    std::vector<PlaneFunction> planes;
    switch (e.id) {
    case kWB: planes = {noisy(1, 500, 3000)}; break;
    case kHokan:
        planes = {noisy(2, 500, 3000), noisy(3, 500, 3000), noisy(4, 500, 3000), noisy(5, 500, 3000),
                  noisy(6, 500, 3000), noisy(7, 500, 3000), noisy(8, 500, 3000), noisy(9, -800, 1600),
                  noisy(10, -800, 1600)};
        break;
    case kMakeVHDiff: planes = {noisy(11, -200, 400), noisy(12, 0, 300), noisy(13, 0, 300)}; break;
    case kCSup: planes = {nullptr, nullptr, noisy(14, 0, 60000)}; break;
    case kColor: planes = {nullptr, noisy(15, -3000, 6000), noisy(16, -3000, 6000)}; break;
    case kCrCbMedian: planes = {noisy(17, -300, 600), noisy(18, -300, 600)}; break;
    case kY2BC_BcGain: planes = {nullptr, noisy(19, 0, 2000)}; break;
    case kYApcGain: planes = {nullptr, noisy(20, -400, 800)}; break;
    case kYMain: planes = {noisy(21, 10000, 30000)}; break;
    case kRamen2YMix:
        planes = {nullptr, nullptr, noisy(22, 0, 1023), nullptr, noisy(23, 0, 8191), noisy(24, 0, 8191),
                  noisy(25, 0, 8191)};
        break;
    case kOnlyRamen: planes = {noisy(26, 8000, 40000)}; break;
    default: break;
    }
    while (int(planes.size()) < e.planes)
        planes.push_back(noisy(27, 0, 10));
    return planes;
}

TEST(EC223Graph, EverySwitchCombinationPullsThroughTheModulesOwnStages)
{
    // The full-size graph as the develop links it, its module's own detectors, noise reductions,
    // jaggy family and wide chroma filters made by the module's makers over stand-ins of the
    // framework's stages: the output's lines pull through whatever the switches take in.
    Object o;
    ASSERT_EQ(o.status, 0);
    const qlcImgLayout layout = layoutOf(48, 40, 4, 43);
    const qlStageBuild build{layout, layout, layout, 4096, 4, nullptr};
    const qlPipelineTable& graph = qlEC223FullGraph();
    // Five switches give 32 combinations, one bit each.
    for (int mask = 0; mask < 32; ++mask) {
        // The bits do not follow the order of the members: 16 is pony, 8 vk2Nr, 4 jaggy, 2 ynr and
        // 1 cnr. A failure printed with 20 = 16 + 4 is thus pony with jaggy.
        const Switches s{(mask & 16) != 0, (mask & 4) != 0, (mask & 8) != 0, (mask & 2) != 0, (mask & 1) != 0};
        // The context has to hold this combination before the linking below, which is handed the
        // same raw object to test its conditions.
        o.set(s);
        // This vector owns the stages, while byId merely points at them. Growth moves the owning
        // pointers and not the stages, so the entries of byId stay valid. Both are made anew for
        // each combination, so no cached line or link carries over.
        std::vector<std::unique_ptr<qlcImgProc>> stages;
        std::vector<qlcImgProc*> byId(kMaxStages, nullptr);
        for (const qlStageEntry& e : graph.stages) {
            // The kind decides whether a stage is one of the module's extra ones, but the maker
            // itself is fetched by stage id.
            if (qlEC223ExtraStageMakerOfKind(e.kind) != nullptr) {
                const qlStageMaker make = qlEC223StageMaker(e.id);
                ASSERT_NE(make, nullptr) << e.className;
                stages.push_back(make(build));
            } else {
                // The remaining stages are replaced by noise planes of the same kind, so consumers
                // that look an input up by its kind still find it.
                stages.push_back(std::make_unique<PlanesStage>(e.kind, layout, standInPlanes(e)));
            }
            // Ids that the graph does not use stay null in the table.
            byId[e.id] = stages.back().get();
        }
        // The switches are given twice, to the context that decides the links and here to the
        // parameters of the stages. The two must agree: a family enabled here but left out of the
        // links would be told to work without its inputs. The values are reduced to 0 or 1, except
        // the vk2Nr strength, which keeps the 5 that set() writes.
        qlEC223ExtraParams p = busyParams();
        p.cnrEnable = s.cnr ? 1 : 0, p.ynrEnable = s.ynr ? 1 : 0, p.jagEnable = s.jaggy ? 1 : 0;
        p.vk2YnrStrength = s.vk2Nr ? 5 : 0, p.ponyEnable = s.pony ? 1 : 0;
        qlGiveExtraParams(byId, p);
        ASSERT_EQ(qlLinkPipeline(graph, byId, {false, false, false, 4096, o.raw}), 0) << mask;
        // Starts at a failing value, so a pull that never reports a status does not pass as
        // success.
        int32_t status = -1;
        const auto lines = runStage(*byId[kYuv2RgbOut], 0, 39, &status);
        EXPECT_EQ(status, 0) << mask;
        EXPECT_EQ(lines.size(), 40u) << mask;
        // The stair-step reduction's luminance, where it runs, stays within its tone curves.
        if (s.jaggy) {
            // Read after the pull, when the stage has computed lines. It is looked at only with
            // jaggy on, since otherwise the stage is not linked. The bound is 160000 in either
            // direction.
            const int32_t* y = byId[kJaggy]->GetLineData(0, 0);
            for (int x = layout.left; x <= layout.right; ++x)
                EXPECT_LT(std::abs(y[x]), 8 * 20000) << mask;
        }
    }
}

// The order, names and kinds are compared as one string, so a stage that is added, dropped, moved
// or renumbered shows up in the difference between the two texts.
TEST(EC223Graph, TheFullSizeGraphBuildsItsStagesInOrder)
{
    std::ostringstream built;
    for (const qlStageEntry& e : qlEC223FullGraph().stages)
        built << (built.tellp() ? ", " : "") << e.className << ' ' << e.kind;
    EXPECT_EQ(built.str(), kBuildOrder);
    EXPECT_EQ(qlEC223FullGraph().output, kYuv2RgbOut);
    // The module's own stages number on from the framework's module ids, each once.
    std::vector<bool> seen(kMaxStages);
    for (const qlStageEntry& e : qlEC223FullGraph().stages) {
        // Ids index the stage tables, so a second stage with the same id would overwrite the first
        // one there.
        EXPECT_FALSE(seen[e.id]) << e.className;
        seen[e.id] = true;
        if (e.id >= kFrameworkStageCount) {
            // Ids between the framework's count and the module's first stage must stay unused. The
            // unary plus compares the two as plain integers.
            EXPECT_GE(+e.id, +kFirstModuleStage) << e.className;
        }
    }
}

TEST(EC223Graph, EachConsumerTakesItsInputsInSlotOrderUnderTheSwitches)
{
    Object o;
    ASSERT_EQ(o.status, 0);
    // All off, all on, each switch alone, then the three pairs of pony, jaggy and vk2Nr. Those
    // pairs are needed because some inputs depend on two of these switches at once; ynr and cnr
    // appear in the table by themselves.
    const Switches cases[] = {
        {false, false, false, false, false}, {true, true, true, true, true}, {true, false, false, false, false},
        {false, true, false, false, false},  {false, false, true, false, false}, {false, false, false, true, false},
        {false, false, false, false, true},  {true, true, false, false, false}, {true, false, true, false, false},
        {false, true, true, false, false},
    };
    for (const Switches& s : cases) {
        o.set(s);
        const qlPipelineTable& graph = qlEC223FullGraph();
        std::vector<std::unique_ptr<Node>> nodes;
        std::vector<qlcImgProc*> byId(kMaxStages, nullptr);
        // A node is made for each stage of the graph, switched off or not, so that a link made in
        // spite of its switch would be seen.
        for (const qlStageEntry& e : graph.stages) {
            nodes.push_back(std::make_unique<Node>(e));
            byId[e.id] = nodes.back().get();
        }
        const qlPipelineConditions conditions{false, false, false, 4096, o.raw};
        ASSERT_EQ(qlLinkPipeline(graph, byId, conditions), 0);
        const auto expected = expectedInputs(s);
        // Names the combination in failure messages; adding a bool to '0' gives the digit 0 or 1.
        const std::string what = std::string("pony ") + char('0' + s.pony) + " jaggy " + char('0' + s.jaggy) +
                                 " vk2Nr " + char('0' + s.vk2Nr) + " ynr " + char('0' + s.ynr) + " cnr " +
                                 char('0' + s.cnr);
        for (const auto& n : nodes) {
            std::vector<std::string> got;
            // Empty slots are skipped, so what is compared is the order of the inputs and not the
            // slot number of each one.
            for (int slot = 0; slot < qlcImgProc::kSlots; ++slot)
                if (auto* in = dynamic_cast<Node*>(n->Input(slot)))
                    got.push_back(in->name);
            // A name missing from the expected map, such as the reader or a member of a family
            // that is off, must have no inputs at all.
            const auto it = expected.find(n->name);
            EXPECT_EQ(got, it == expected.end() ? std::vector<std::string>{} : it->second) << n->name << ", " << what;
        }
    }
}

TEST(EC223Graph, TheReducedDevelopsLinkTheirShorterGraph)
{
    // The links in the order they are added, consumer first, with the Pony pair's under ponyOn.
    const char* const links =
        "Out<-Tintset Tintset<-YComp Tintset<-Color Tintset<-PonyV? YComp<-PonyV? PonyV<-PonyH? PonyH<-YMain? "
        "PonyH<-Color? YComp<-YMain YComp<-Color YMain<-Ramen2YMix YMain<-PreAPC PreAPC<-Ramen2YMix "
        "PreAPC<-PreY2BC PreAPC<-PreWB PreY2BC<-PreWB Ramen2YMix<-PreWB Color<-CSup Color<-Matrix CSup<-Matrix "
        "CSup<-PreWB Matrix<-PreWB PreWB<-PreMabiki PreMabiki<-PreHokanVH PreHokanVH<-Reader";
    // The short names used in the link text. There are 16, the number of stages that the reduced
    // graph is checked for below.
    const std::map<std::string, qlStageId> ids = {
        {"Out", kYuv2RgbOut},   {"Tintset", kTintset},     {"YComp", kYComp},       {"Color", kColor},
        {"PonyV", kPonyV},      {"PonyH", kPonyH},         {"YMain", kYMain},       {"Ramen2YMix", kRamen2YMix},
        {"PreAPC", kPreAPC},    {"PreY2BC", kPreY2BC_BcGain}, {"PreWB", kPreWB_MakeRGBGOG}, {"CSup", kCSup},
        {"Matrix", kMatrix},    {"PreMabiki", kPreMabiki}, {"PreHokanVH", kPreHokanVH}, {"Reader", kSrcStrmReader},
    };
    std::vector<std::pair<qlStageId, qlStageId>> expected;
    std::vector<bool> ponyOnly;
    std::istringstream words(links);
    for (std::string w; words >> w;) {
        // A question mark at the end marks a link that exists under ponyOn; it is removed before
        // the names are looked up.
        const bool pony = w.back() == '?';
        if (pony)
            w.pop_back();
        const auto arrow = w.find("<-");
        // The arrow is two characters long: "PonyV<-PonyH" splits at 5 into "PonyV" and the text
        // from 7 on. Using at() makes an unknown name throw, where operator[] could not be used on
        // the const map.
        expected.emplace_back(ids.at(w.substr(0, arrow)), ids.at(w.substr(arrow + 2)));
        ponyOnly.push_back(pony);
    }
    const qlPipelineTable& reduced = qlEC223ReducedGraph();
    // This has to stop the test when it fails, as the loop below indexes the graph's links by the
    // expected count.
    ASSERT_EQ(reduced.reduced.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(reduced.reduced[i].consumer, expected[i].first) << i;
        EXPECT_EQ(reduced.reduced[i].input, expected[i].second) << i;
        // The condition is compared by address, so a link must refer to this very condition; links
        // without the mark must carry none.
        EXPECT_EQ(reduced.reduced[i].when, ponyOnly[i] ? &qlEC223When::Pony : nullptr) << i;
    }
    EXPECT_EQ(reduced.stages.size(), 16u);

    // At scale 512 no reader, no full-resolution interpolation and no Pony pair are built or
    // linked; the decimation has no input.
    const qlPipelineTable& at512 = qlEC223At512Graph();
    // 16 stages less the four that are listed below.
    EXPECT_EQ(at512.stages.size(), 12u);
    for (qlStageId gone : {kSrcStrmReader, kPreHokanVH, kPonyH, kPonyV}) {
        EXPECT_EQ(qlEC223StageEntry(at512, gone), nullptr);
        for (const qlStageLink& l : at512.reduced)
            EXPECT_TRUE(l.consumer != gone && l.input != gone);
    }
    // The seven are the five links under ponyOn and the two that lead from the reader through
    // PreHokanVH to the decimation, so 25 - 7 = 18 remain.
    EXPECT_EQ(at512.reduced.size(), expected.size() - 7);
}

TEST(EC223Graph, EveryStageIsBuiltAndOnlyTheSwitchedOnesTakePart)
{
    Object o;
    // With the switches off, the optional families are built but must stay unlinked, which is the
    // difference this test looks for.
    o.set({false, false, false, false, false});
    qlStageBuild b{};
    b.processing = b.output = b.sensor = qlInfoOf(*o.raw).sensorLayout;
    b.scale = 4096;
    b.outputKind = 4;
    qlcPipeline pipeline;
    ASSERT_EQ(pipeline.Build(qlEC223FullGraph(), nullptr, b, {false, false, false, 4096, o.raw}, true, o.raw), 0);
    // On the road: what the output reaches through the inputs with every switch off.
    const auto inputs = expectedInputs({false, false, false, false, false});
    std::set<std::string> road;
    std::vector<std::string> open = {"qlcYuv2RgbOutProc"};
    // A walk from the output back through the inputs, with the names still to visit kept on a
    // stack. The order of visits does not matter, as just the set of names reached is used.
    while (!open.empty()) {
        const std::string n = open.back();
        open.pop_back();
        // One stage feeds several consumers, qlcWBProc for example, so it comes up repeatedly; it
        // is expanded the first time and skipped afterwards.
        if (!road.insert(n).second)
            continue;
        // A stage without inputs, such as the reader, has no entry in the map and ends its branch.
        if (const auto it = inputs.find(n); it != inputs.end())
            open.insert(open.end(), it->second.begin(), it->second.end());
    }
    // Checks the expectation itself: had the walk let a switched-off family in, the comparison
    // below would demand the wrong links.
    EXPECT_EQ(road.count("qlcJaggyProc") + road.count("qlcPonyHProc") + road.count("qlcCNRProc"), 0u);
    int built = 0;
    for (const qlStageEntry& e : qlEC223FullGraph().stages) {
        const qlcImgProc* stage = pipeline.Stage(e.id);
        ASSERT_NE(stage, nullptr) << e.className;
        ++built;
        // A set counts a name as 0 or 1, so this tests both directions: stages on the road are
        // linked, and stages off it are not.
        EXPECT_EQ(stage->Linked(), road.count(e.className) == 1) << e.className;
    }
    EXPECT_EQ(built, 63);
}

TEST(EC223Graph, EveryStageTheModuleMakesHasItsRowsKindWindowAndPlanes)
{
    // What a maker row makes is the stage of the graph's row: the kind its consumers find it by,
    // its window and its output planes (a stage serving its lines from caches has none).
    Object o;
    // The two graphs share some stage ids, and each row is checked against what its maker gives,
    // so a shared maker has to satisfy the rows of both.
    for (const qlPipelineTable* graph : {&qlEC223FullGraph(), &qlEC223ReducedGraph()}) {
        for (const qlStageEntry& e : graph->stages) {
            const qlStageMaker make = qlEC223StageMaker(e.id);
            // Rows without a maker are passed over here; that none is missing is the subject of
            // TheModuleMakesEveryStageOfItsGraphs.
            if (!make)
                continue;
            qlStageBuild b{};
            b.processing = b.output = b.sensor = qlInfoOf(*o.raw).sensorLayout;
            // The window of the decimation depends on the scale, so it is built at 1024, where
            // that window is 7; the others are built at full scale, 4096.
            b.scale = e.id == kPreMabiki ? 1024 : 4096;
            b.outputKind = 4;
            const std::unique_ptr<qlcImgProc> stage = make(b);
            ASSERT_NE(stage, nullptr) << e.className;
            EXPECT_EQ(stage->Kind(), e.kind) << e.className;
            // A row whose window is zero states none, and the stage's own is then not compared.
            if (e.window) {
                EXPECT_EQ(stage->Window(), e.window) << e.className;
            }
            // The decimation is exempt from the comparison of planes; its kind is still checked
            // above, and its window where the row gives one.
            if (e.id != kPreMabiki) {
                EXPECT_EQ(stage->PlaneCount(), e.planes) << e.className;
            }
        }
    }
}

TEST(EC223Graph, TheDecimationWindowFollowsTheScaleAndStaysThreeAt512)
{
    // The module's decimation keeps the window of three at 512, where the framework's widens to 15.
    Object o;
    const qlStageMaker make = qlEC223StageMaker(kPreMabiki);
    ASSERT_NE(make, nullptr);
    // The scales lie on both sides of each step: 2049 and 2048, 1025 and 1024, 513 and 512. A
    // limit moved by one, or a comparison that takes in the wrong end, changes at least one of
    // these windows.
    for (const auto [scale, window] : {std::pair{4095, 1}, std::pair{2049, 1}, std::pair{2048, 3},
                                       std::pair{1025, 3}, std::pair{1024, 7}, std::pair{513, 7},
                                       std::pair{512, 3}}) {
        qlStageBuild b{};
        b.processing = b.output = b.sensor = qlInfoOf(*o.raw).sensorLayout;
        b.scale = scale;
        b.outputKind = 4;
        // The stage is a temporary that lives until the end of this expression, long enough to
        // read its window; a new one is made for each scale.
        EXPECT_EQ(make(b)->Window(), window) << scale;
    }
}

TEST(EC223Graph, TheModuleMakesEveryStageOfItsGraphs)
{
    // Nothing is left unmade, and no framework stage stands in for one of the module's.
    for (const qlPipelineTable* graph : {&qlEC223FullGraph(), &qlEC223ReducedGraph(), &qlEC223At512Graph()}) {
        // The missing names are gathered into one string, so a failure prints which stages lack a
        // maker and not just how many.
        std::ostringstream names;
        for (const char* n : qlEC223MissingStages(*graph))
            names << n << ' ';
        EXPECT_EQ(names.str(), "");
        EXPECT_TRUE(graph->moduleMakersOnly);
    }
}

}  // namespace ec223graph
