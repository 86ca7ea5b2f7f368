/*
 * Turns the develop's switches into an ordered list of receiver and source stage pairs. Both
 * public functions fill one qlLinks builder and move its list out at the end. The full-size
 * function puts in the detector and gain links whatever the switches say, then the optional
 * groups: chroma noise, luminance noise, stair-step reduction, wide chroma and sigma filter. Order
 * matters because a receiver gets its inputs in list order: kYComp takes kJaggy, then kPonyV, then
 * kVK2YNR_H, as far as each is on.
 */
#include "extra/qlEC223ExtraWiring.h"

#include "extra/qlEC223ExtraStageMakers.h"

namespace ec223 {

namespace {

// Collects links in call order; add returns the builder itself, so that chained calls append one
// after another.
class qlLinks {
public:
    // consumer <- each input, in order.
    qlLinks& add(int32_t consumer, std::initializer_list<int32_t> inputs)
    {
        for (int32_t input : inputs)
            m_links.push_back({qlStageId(consumer), qlStageId(input), nullptr});
        return *this;
    }
    // Moves the list out, so this is the last call on a builder.
    std::vector<qlStageLink> take() { return std::move(m_links); }

private:
    std::vector<qlStageLink> m_links;
};

// The vertical filter's result goes to both the tint stage and the luminance composition; the
// caller chooses only what the horizontal filter reads.
void qlAddWideChroma(qlLinks& links, std::initializer_list<int32_t> ponyInputs)
{
    links.add(kTintset, {extra::kPonyV}).add(kYComp, {extra::kPonyV}).add(extra::kPonyV, {extra::kPonyH}).add(extra::kPonyH, ponyInputs);
}

}  // namespace

std::vector<qlStageLink> qlEC223ExtraLinks(const qlEC223ExtraSwitches& s, const qlEC223PeerStages& peers)
{
    // Only the value 1 turns this on, as with ynrEnable and ponyEnable, while cnrEnable and
    // vk2YnrStrength count when they are anything but 0.
    const bool jaggy = s.jagEnable == 1;
    const bool sigma = s.vk2YnrStrength != 0;
    qlLinks links;
    // Two detector chains start from kWB and meet in kLG_BC_GAIN: the kSK ones by way of kSK_BC2,
    // the kLG ones by way of kLG_F_DET3.
    links.add(extra::kSK_BC_Fdet11, {kWB})
        .add(extra::kSK_BC_Fdet12, {extra::kSK_BC_Fdet11})
        .add(extra::kSK_BC_Fdet2, {extra::kSK_BC_Fdet12, kMakeVHDiff, kCSup})
        .add(extra::kSK_BC_Fdet3, {extra::kSK_BC_Fdet2})
        .add(extra::kSK_BC1, {kHokan, kCSup, extra::kSK_BC_Fdet3})
        .add(extra::kSK_BC2, {extra::kSK_BC1})
        .add(extra::kLG_F_DET1, {kWB})
        .add(extra::kLG_F_DET2, {kMakeVHDiff, kCSup, extra::kLG_F_DET1})
        .add(extra::kLG_F_DET3, {extra::kLG_F_DET2})
        .add(extra::kLG_C_DET, {kHokan, kCSup})
        .add(extra::kLG_BC_GAIN, {extra::kSK_BC2, extra::kLG_C_DET, extra::kLG_F_DET3, kY2BC_BcGain, kCSup});
    // All four take the same gain stage as a further input.
    for (int32_t apc : {kHAPC, kRAPC, kVAPC, kAAPC})
        links.add(apc, {extra::kLG_BC_GAIN});
    if (s.cnrEnable != 0)
        links.add(kMatrix, {extra::kCNR}).add(extra::kCNR, {kCrCbMedian, kHokan});
    if (s.ynrEnable == 1)
        links.add(kRamen2YMix, {extra::kYNRmixKDet})
            .add(extra::kYNRmixKDet, {kHokan, peers.onlyRamen, extra::kYNRhFil, extra::kYNRedgeSig})
            .add(extra::kYNRhFil, {kWB})
            .add(extra::kYNRedgeSig, {kWB});
    // The links run from the result back to its sources. kJaggy_DC_BASW_OG feeds several detectors
    // as well as kJaggy itself, so it is named as an input many times but gets its own input once.
    if (jaggy)
        links.add(kYComp, {extra::kJaggy})
            .add(extra::kJaggy, {extra::kJaggy_OG_USE_Det, extra::kJaggy_SWY_USE_Det_2, extra::kJaggy_DC_BASW_OG, extra::kJaggy_SWY_OG_Rate_APC, kYApcGain,
                          kRamen2YMix})
            .add(extra::kJaggy_SWY_OG_Rate_APC,
                 {extra::kJaggy_SWY_USE_Det_2, extra::kJaggy_SWY_HV_FIL_4, extra::kJaggy_SWY_HV_FIL_3, kRamen2YMix, extra::kLG_BC_GAIN})
            .add(extra::kJaggy_SWY_USE_Det_2, {extra::kJaggy_SWY_USE_Det_1, extra::kJaggy_DC_BASW_OG})
            .add(extra::kJaggy_SWY_USE_Det_1, {kHokan})
            .add(extra::kJaggy_OG_USE_Det, {extra::kJaggy_OG_USE_Det_4, extra::kJaggy_OG_USE_Det_3_3, extra::kJaggy_OG_USE_Det_2, extra::kJaggy_OG_USE_Det_1_2})
            .add(extra::kJaggy_OG_USE_Det_4, {extra::kJaggy_DC_BASW_OG, kHokan})
            .add(extra::kJaggy_OG_USE_Det_3_3, {extra::kJaggy_OG_USE_Det_3_2})
            .add(extra::kJaggy_OG_USE_Det_3_2, {extra::kJaggy_OG_USE_Det_3_1, extra::kJaggy_DC_BASW_OG})
            .add(extra::kJaggy_OG_USE_Det_3_1, {kWB})
            .add(extra::kJaggy_OG_USE_Det_2, {extra::kJaggy_DC_BASW_OG, kHokan})
            .add(extra::kJaggy_OG_USE_Det_1_2, {extra::kJaggy_OG_USE_Det_1_1, extra::kJaggy_DC_BASW_OG, kMakeVHDiff})
            .add(extra::kJaggy_OG_USE_Det_1_1, {kWB})
            .add(extra::kJaggy_SWY_HV_FIL_4, {extra::kJaggy_SWY_HV_FIL_3, extra::kJaggy_SWY_HV_FIL_2})
            .add(extra::kJaggy_SWY_HV_FIL_3, {extra::kJaggy_SWY_HV_FIL_2, extra::kJaggy_SWY_HV_FIL_1})
            .add(extra::kJaggy_SWY_HV_FIL_2, {extra::kJaggy_SWY_HV_FIL_1})
            .add(extra::kJaggy_SWY_HV_FIL_1, {kWB})
            .add(extra::kJaggy_DC_BASW_OG, {kHokan});
    // The first two inputs stay fixed and the optional ones follow, kJaggy before kVK2YNR_H; with
    // only the sigma filter on, kVK2YNR_H moves up to third place.
    if (s.ponyEnable == 1) {
        if (jaggy && sigma)
            qlAddWideChroma(links, {kColor, kYMain, extra::kJaggy, extra::kVK2YNR_H});
        else if (jaggy)
            qlAddWideChroma(links, {kColor, kYMain, extra::kJaggy});
        else if (sigma)
            qlAddWideChroma(links, {kColor, kYMain, extra::kVK2YNR_H});
        else
            qlAddWideChroma(links, {kColor, kYMain});
    }
    // The sigma filter reads the finished luminance: the stair-step reduction's when it runs,
    // the main luminance stage's otherwise.
    if (sigma)
        links.add(kYComp, {extra::kVK2YNR_H}).add(extra::kVK2YNR_H, {extra::kVK2YNR_V}).add(extra::kVK2YNR_V, {jaggy ? extra::kJaggy : kYMain});
    return links.take();
}

std::vector<qlStageLink> qlEC223ReducedExtraLinks(const qlEC223ExtraSwitches& s, int32_t scale)
{
    qlLinks links;
    // Both bounds are exclusive: 512 and 4096 themselves give an empty list. The two inputs stand
    // in the opposite order to the full-size links.
    if (s.ponyEnable == 1 && scale > 512 && scale < 4096)
        qlAddWideChroma(links, {kYMain, kColor});
    return links.take();
}

}  // namespace ec223
