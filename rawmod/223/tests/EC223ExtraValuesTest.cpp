// Where the EC223 module's own detectors, noise reductions and wide chroma filters find their
// develop values: every run of the record against the element it starts at and the one it ends
// at, in a context whose every element holds its own index.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "qlEC223Context.h"
#include "qlEC223DevelopInfo.h"
#include "qlEC223ExtraValues.h"

namespace {

// The bases lie 100000 apart, so a field taken from the wrong source shows at once: 200023 is
// colour element 23 and 100023 is develop element 23.
constexpr int32_t kParams = 100000, kColour = 200000, kTuning = 300000;

TEST(EC223ExtraValues, EachValueComesFromItsElement)
{
    ec223::qlEC223Context c;
    // Each element holds its index on top of its base, so an expected value below simply names the
    // element that the field is read from.
    for (int32_t i = 0; i < ec223::QL_EC223_DEVELOP_PARAMS; ++i)
        c.developParams[i] = kParams + i;
    for (int32_t i = 0; i < ec223::QL_EC223_COLOUR_PARAMS; ++i)
        c.developParams2[i] = kColour + i;
    // These fields pass through as they are. The exposure is negative to show that its sign
    // survives, and vk2NrOn is 5 because it arrives as a strength, vk2YnrStrength, and not as a
    // mere on or off.
    c.userParams.exposure = -12;
    c.userParams.plainDevelop = 1;
    c.userParams.vk2NrOn = 5;
    c.reducedDevelop = 1;
    auto info = std::make_unique<ec223::qlVK2developInfo>();
    std::memset(info.get(), 0, sizeof *info);
    // Words 2471 to 2508 are two curves of 19 words each: the V curve ends at 2489 and the H curve
    // starts at 2490. The rest of the record stays zero, so a curve value read from outside this
    // stretch cannot match.
    for (uint32_t w = 2471; w < 2509; ++w) {
        const int32_t v = kTuning + int32_t(w);
        // tuningA is indexed in bytes here, hence 4 * w, and memcpy puts no demand on the
        // alignment of the target.
        std::memcpy(info->tuningA + 4 * w, &v, 4);
    }
    // The code is expected back unchanged in isoCode, not turned into a column number.
    info->cameraSettings[16] = 17984;
    // The five slope and start pairs of ynrCoringCurve are interleaved from element 225, which
    // puts the start of pair 4 at 225 + 9 = 234. The 47 entries of jagBaseCurve fill elements 391
    // to 437.
    const ec223::qlEC223ExtraParams p = ec223::qlEC223ExtraParamsOf(c, *info);

    // Fields do not always follow the order of the elements. Elements 202 to 205 hold
    // cnrCurveSlope 1, 0, 3 and 2, then the gain comes at 206, and slope 4 follows at 207. Reading
    // the slopes with a plain ascending loop would swap them, and that is why each of the five has
    // its own row.
    const struct {
        const char* name;
        int32_t value, expected;
    } cases[] = {
        {"lgGainStart1", p.lgGainStart1, kParams + 22},       {"lgGainSlope0", p.lgGainSlope0, kParams + 29},
        {"lgGainScale", p.lgGainScale, kParams + 30},         {"lgBoostLevelLimit", p.lgBoostLevelLimit, kParams + 34},
        {"lgGainSplit", p.lgGainSplit, kParams + 126},        {"skColourShiftSel", p.skColourShiftSel, kParams + 129},
        {"lgColourSlopeSel1", p.lgColourSlopeSel1, kParams + 130},
        {"lgEdgeBandLow", p.lgEdgeBandLow, kParams + 140},    {"skWeightShiftSel", p.skWeightShiftSel, kParams + 176},
        {"skRelThreshold2", p.skRelThreshold[2], kParams + 184},
        {"skBoostMaskHue1", p.skBoostMaskHue1, kParams + 196},
        {"cnrCurveStart0", p.cnrCurveStart[0], kParams + 197}, {"cnrCurveStart4", p.cnrCurveStart[4], kParams + 201},
        {"cnrCurveSlope1", p.cnrCurveSlope[1], kParams + 202}, {"cnrCurveSlope0", p.cnrCurveSlope[0], kParams + 203},
        {"cnrCurveSlope3", p.cnrCurveSlope[3], kParams + 204}, {"cnrCurveSlope2", p.cnrCurveSlope[2], kParams + 205},
        {"cnrCurveGain", p.cnrCurveGain, kParams + 206},      {"cnrCurveSlope4", p.cnrCurveSlope[4], kParams + 207},
        {"cnrThresholdGain", p.cnrThresholdGain, kParams + 208}, {"cnrEnable", p.cnrEnable, kParams + 209},
        {"ynrEnable", p.ynrEnable, kParams + 210},            {"ynrLevelGainR", p.ynrLevelGainR, kParams + 222},
        {"ynrLevelGainB", p.ynrLevelGainB, kParams + 224},
        {"ynrCoringCurve slope 0", p.ynrCoringCurve[0].slope, kParams + 225},
        {"ynrCoringCurve start 4", p.ynrCoringCurve[4].start, kParams + 234},
        {"ynrCoringScaleR", p.ynrCoringScaleR[0], kParams + 235}, {"ynrCoringScaleG", p.ynrCoringScaleG[0], kParams + 238},
        {"ynrCoringScaleB", p.ynrCoringScaleB[2], kParams + 243},
        {"ynrEdgeCurve slope 0", p.ynrEdgeCurve[0].slope, kParams + 244},
        {"ynrEdgeAddMode", p.ynrEdgeAddMode, kParams + 254}, {"ynrBlendSlope", p.ynrBlendSlope, kParams + 259},
        {"jagEnable", p.jagEnable, kParams + 260},            {"jagDiagShift", p.jagDiagShift, kParams + 265},
        {"jagYShift", p.jagYShift, kParams + 275},            {"jagBlackR", p.jagBlackR, kParams + 284},
        {"jagBlackB", p.jagBlackB, kParams + 286},            {"jagLevelCurve0", p.jagLevelCurve[0], kParams + 287},
        {"jagLevelCurve10", p.jagLevelCurve[10], kParams + 297},
        {"jagSwyNegSlope", p.jagSwyNegSlope, kParams + 298},  {"jagDet4Weight", p.jagDet4Weight, kParams + 312},
        {"jagCoringGain", p.jagCoringGain, kParams + 313},    {"jagNegGainCurve10", p.jagNegGainCurve[10], kParams + 345},
        {"jagGain", p.jagGain, kParams + 347},                {"ponyThreshold", p.ponyThreshold, kParams + 351},
        {"ponyCurveMode", p.ponyCurveMode, kParams + 361},    {"ponyCurveOffset", p.ponyCurveOffset, kParams + 362},
        {"ponyEnable", p.ponyEnable, kParams + 382},          {"jagBaseCurve0", p.jagBaseCurve[0], kParams + 391},
        {"jagBaseCurve46", p.jagBaseCurve[46], kParams + 437},
        {"jagDetailCurve0", p.jagDetailCurve[0], kParams + 606},
        {"jagRateCurve12", p.jagRateCurve[12], kParams + 631},
        {"jagBaseWeights0", p.jagBaseWeights[0], kColour + 23}, {"jagBaseWeights2", p.jagBaseWeights[2], kColour + 25},
        {"vk2YnrVCurve x0", p.vk2YnrVCurve.x[0], kTuning + 2471}, {"vk2YnrVCurve z", p.vk2YnrVCurve.z, kTuning + 2489},
        {"vk2YnrHCurve y0", p.vk2YnrHCurve.y[0], kTuning + 2497}, {"vk2YnrHCurve q2", p.vk2YnrHCurve.q2, kTuning + 2504},
        {"vk2YnrHCurve z", p.vk2YnrHCurve.z, kTuning + 2508},
        {"exposureSetting", p.exposureSetting, -12},          {"bodyWord0", p.bodyWord0, 1},
        {"vk2YnrStrength", p.vk2YnrStrength, 5},              {"isoCode", p.isoCode, 17984},
        {"reducedDevelop", p.reducedDevelop, 1},              {"markerSum", p.markerSum, 0},
        {"developVariant", p.developVariant, 0},
    };
    // EXPECT lets the loop go on after a mismatch, so a single run names every field that is out
    // of place.
    for (const auto& k : cases)
        EXPECT_EQ(k.value, k.expected) << k.name;
}

}  // namespace
