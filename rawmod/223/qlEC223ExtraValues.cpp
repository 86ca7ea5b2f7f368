/*
 * Flattens the develop parameters, the user's block and two curves of tuningA into one
 * qlEC223ExtraParams record. A small cursor, qlRun, walks each stretch of consecutive words, so
 * the order of the chained fields is the layout of the block itself. The parameters have to be
 * computed before the record is taken, since it holds copies and does not follow later changes.
 */
#include "qlEC223ExtraValues.h"

#include "qlEC223Context.h"
#include "qlEC223Records.h"

namespace ec223 {

namespace {

// Reads consecutive words from an element on, each into the next field named.
class qlRun {
public:
    // The start is an element index, not a byte offset. Nothing checks the end of the block, so
    // the fields named in a chain decide how far it reads.
    qlRun(const int32_t* block, int32_t at) : m_at(block + at) {}
    qlRun& operator()(int32_t& v)
    {
        // Each call moves the cursor on and returns the same object, so a chain reads strictly
        // left to right. Swapping two fields swaps their values without any error.
        v = *m_at++;
        return *this;
    }
    template <size_t N>
    qlRun& operator()(int32_t (&v)[N])
    {
        for (int32_t& e : v)
            (*this)(e);
        return *this;
    }
    template <size_t N>
    qlRun& operator()(qlSlopeStart (&v)[N])
    {
        // Slope comes before start in the block, and an array of N pairs takes 2N words.
        for (qlSlopeStart& e : v)
            (*this)(e.slope)(e.start);
        return *this;
    }

private:
    const int32_t* m_at;
};

// Copies 19 words into a local array first, so the cursor can run over them as int32_t. The fields
// of qlKneeCurve must add up to exactly 19 words: more would read past the array, fewer would
// leave words unused.
qlKneeCurve kneeCurve(const uint8_t* tuningA, uint32_t word)
{
    int32_t w[19];
    for (uint32_t i = 0; i < 19; ++i)
        w[i] = qlWordOf(tuningA, word + i);
    qlKneeCurve k{};
    qlRun(w, 0)(k.x)(k.y)(k.q2)(k.q1)(k.q0)(k.qv)(k.z);
    return k;
}

}  // namespace

qlEC223ExtraParams qlEC223ExtraParamsOf(const qlEC223Context& c, const qlVK2developInfo& info)
{
    const int32_t* d = c.developParams;
    qlEC223ExtraParams p{};
    // The starts lie in the order 1, 0, 3, 2 and the slopes from 3 down to 0. From 22 these eight
    // words end at 29, which puts lgGainScale at 30.
    qlRun(d, kLgGainRun)(p.lgGainStart1)(p.lgGainStart0)(p.lgGainStart3)(p.lgGainStart2)(p.lgGainSlope3)(
        p.lgGainSlope2)(p.lgGainSlope1)(p.lgGainSlope0)(p.lgGainScale)(p.lgBoostEnable)(p.lgBoostGain)(
        p.lgBoostFactor)(p.lgBoostLevelLimit);
    qlRun(d, kLgSplitRun)(p.lgGainSplit)(p.lgGainSlope1b)(p.lgGainStart1b)(p.skColourShiftSel)(
        p.lgColourSlopeSel1)(p.lgColourKnee1)(p.lgColourSlopeSel2)(p.lgColourKnee2)(p.lgColourSlopeSel3)(
        p.lgColourKnee3)(p.lgEdgeBandGain)(p.lgEdgeBandEnable)(p.lgColourBlendMode)(p.lgEdgeBandHigh)(
        p.lgEdgeBandLow);
    // Selectors and thresholds alternate in the block, so they are named one by one and not as
    // arrays. The 21 words fill 176 to 196, right up to kCnrRun.
    qlRun(d, kSkRun)(p.skWeightShiftSel)(p.skFdetScaleSel)(p.skFdetFullSum)(p.skRelSel[0])(p.skRelThreshold[0])(
        p.skRelSel[1])(p.skRelThreshold[1])(p.skRelSel[2])(p.skRelThreshold[2])(p.skSkewAPos)(p.skSkewANeg)(
        p.skSkewBPos)(p.skSkewBNeg)(p.skGainCheckSel)(p.skSatThreshold)(p.skBandLow)(p.skSatGainSel)(
        p.skBandHigh)(p.skBoostMaskRel)(p.skBoostMaskHue2)(p.skBoostMaskHue1);

    // The slopes are stored as 1, 0, 3, 2, then the curve gain, then 4. They pass through locals
    // so that cnrCurveSlope can be filled in index order.
    int32_t slope1, slope0, slope3, slope2, slope4;
    qlRun(d, kCnrRun)(p.cnrCurveStart)(slope1)(slope0)(slope3)(slope2)(p.cnrCurveGain)(slope4)(p.cnrThresholdGain)(
        p.cnrEnable)(p.ynrEnable);
    const int32_t slopes[5] = {slope0, slope1, slope2, slope3, slope4};
    for (int k = 0; k < 5; ++k)
        p.cnrCurveSlope[k] = slopes[k];

    qlRun(d, kYnrLevelGainRun)(p.ynrLevelGainR)(p.ynrLevelGainG)(p.ynrLevelGainB)(p.ynrCoringCurve);
    // This run ends on jagEnable, listed at 260; the next one opens at 265, so the words between
    // are skipped.
    qlRun(d, kYnrCoringScaleRun)(p.ynrCoringScaleR)(p.ynrCoringScaleG)(p.ynrCoringScaleB)(p.ynrEdgeCurve)(
        p.ynrEdgeAddMode)(p.ynrEdgeGainSel)(p.ynrEdgeGain)(p.ynrEdgeThresholdGain)(p.ynrBlendDivSel)(
        p.ynrBlendSlope)(p.jagEnable);

    qlRun(d, kJagRun)(p.jagDiagShift)(p.jagDet4Shift)(p.jagDet2Shift)(p.jagVHDiffShift)(p.jagLapWeightV)(
        p.jagLapWeightH)(p.jagSwyShift)(p.jagRateDiffShift)(p.jagRateDirShift)(p.jagRateBaseShift)(p.jagYShift)(
        p.jagVFilterSel)(p.jagHFilterSel)(p.jagYBlackR)(p.jagYBlackB)(p.jagYBlackG)(p.jagRateBaseOffset)(
        p.jagRateDirOffset)(p.jagRateDiffOffset)(p.jagBlackR)(p.jagBlackG)(p.jagBlackB)(p.jagLevelCurve)(
        p.jagSwyNegSlope)(p.jagSwyNegOffset)(p.jagSwyGain)(p.jagSwyPosSlope)(p.jagSwyPosThreshold)(
        p.jagDet1DiagWeight)(p.jagDet1Slope)(p.jagDet1Threshold)(p.jagDet2Slope)(p.jagDet2Threshold)(
        p.jagDet3Slope)(p.jagDet3Threshold)(p.jagDet4Slope)(p.jagDet4Threshold)(p.jagDet4Weight)(
        p.jagCoringGain)(p.jagCoringCurve)(p.jagPosGainCurve)(p.jagNegGainCurve)(p.jagGainSel)(p.jagGain);
    // Element 391 is also where the luminance-mix record lies, so a record put there by
    // qlSelectLumaMixRecord changes this curve as well.
    qlRun(d, kJagBaseCurve)(p.jagBaseCurve);
    qlRun(d, kJagDetailCurve)(p.jagDetailCurve);
    qlRun(d, kJagRateCurve)(p.jagRateCurve);
    qlRun(c.developParams2, kJagBaseWeights)(p.jagBaseWeights);
    // The exposure and the first word of the user's block, as the develop settings left them.
    p.exposureSetting = c.userParams.exposure;
    p.bodyWord0 = c.userParams.plainDevelop;

    p.vk2YnrStrength = c.userParams.vk2NrOn;
    // Both curves come straight from tuningA, whatever vk2NrOn says. The second starts 19 words
    // after the first, so they cover words 2471 to 2489 and 2490 to 2508.
    p.vk2YnrVCurve = kneeCurve(info.tuningA, kVk2VCurveWord);
    p.vk2YnrHCurve = kneeCurve(info.tuningA, kVk2HCurveWord);

    p.ponyEnable = d[kPonyEnable];
    p.ponyThreshold = d[kPonyThreshold];
    p.ponyCurveMode = d[kPonyCurveMode];
    p.ponyCurveOffset = d[kPonyCurveOffset];
    // The cast makes the code signed, as qlSensitivityColumn takes it: 0xFFFF becomes -1.
    p.isoCode = int16_t(info.cameraSettings[16]);
    p.reducedDevelop = c.reducedDevelop;
    // This module's develop information carries no marker values and no variant: the levels
    // are never raised and the sigma filter's variant gain never applies.
    p.markerSum = 0;
    p.developVariant = 0;
    return p;
}

}  // namespace ec223
