#include "extra/qlEC223ExtraWiring.h"

#include "extra/qlEC223ExtraStageMakers.h"

namespace ec223 {

namespace {

class qlLinks {
public:
    // consumer <- each input, in order.
    qlLinks& add(int32_t consumer, std::initializer_list<int32_t> inputs)
    {
        for (int32_t input : inputs)
            m_links.push_back({qlStageId(consumer), qlStageId(input), nullptr});
        return *this;
    }
    std::vector<qlStageLink> take() { return std::move(m_links); }

private:
    std::vector<qlStageLink> m_links;
};

void qlAddWideChroma(qlLinks& links, std::initializer_list<int32_t> ponyInputs)
{
    links.add(kTintset, {kPonyV}).add(kYComp, {kPonyV}).add(kPonyV, {kPonyH}).add(kPonyH, ponyInputs);
}

}  // namespace

std::vector<qlStageLink> qlEC223ExtraLinks(const qlEC223ExtraSwitches& s, const qlEC223PeerStages& peers)
{
    const bool jaggy = s.jagEnable == 1;
    const bool sigma = s.vk2YnrStrength != 0;
    qlLinks links;
    links.add(kSK_BC_Fdet11, {kWB})
        .add(kSK_BC_Fdet12, {kSK_BC_Fdet11})
        .add(kSK_BC_Fdet2, {kSK_BC_Fdet12, kMakeVHDiff, kCSup})
        .add(kSK_BC_Fdet3, {kSK_BC_Fdet2})
        .add(kSK_BC1, {kHokan, kCSup, kSK_BC_Fdet3})
        .add(kSK_BC2, {kSK_BC1})
        .add(kLG_F_DET1, {kWB})
        .add(kLG_F_DET2, {kMakeVHDiff, kCSup, kLG_F_DET1})
        .add(kLG_F_DET3, {kLG_F_DET2})
        .add(kLG_C_DET, {kHokan, kCSup})
        .add(kLG_BC_GAIN, {kSK_BC2, kLG_C_DET, kLG_F_DET3, kY2BC_BcGain, kCSup});
    for (int32_t apc : {kHAPC, kRAPC, kVAPC, kAAPC})
        links.add(apc, {kLG_BC_GAIN});
    if (s.cnrEnable != 0)
        links.add(kMatrix, {kCNR}).add(kCNR, {kCrCbMedian, kHokan});
    if (s.ynrEnable == 1)
        links.add(kRamen2YMix, {kYNRmixKDet})
            .add(kYNRmixKDet, {kHokan, peers.onlyRamen, kYNRhFil, kYNRedgeSig})
            .add(kYNRhFil, {kWB})
            .add(kYNRedgeSig, {kWB});
    if (jaggy)
        links.add(kJaggy_SWY_USE_Det_2, {kJaggy_SWY_USE_Det_1, kJaggy_DC_BASW_OG})
            .add(kJaggy_SWY_USE_Det_1, {kHokan})
            .add(kJaggy_OG_USE_Det, {kJaggy_OG_USE_Det_4, kJaggy_OG_USE_Det_3_3, kJaggy_OG_USE_Det_2, kJaggy_OG_USE_Det_1_2})
            .add(kJaggy_OG_USE_Det_4, {kJaggy_DC_BASW_OG, kHokan})
            .add(kJaggy_OG_USE_Det_3_3, {kJaggy_OG_USE_Det_3_2})
            .add(kJaggy_OG_USE_Det_3_2, {kJaggy_OG_USE_Det_3_1, kJaggy_DC_BASW_OG})
            .add(kJaggy_OG_USE_Det_3_1, {kWB})
            .add(kJaggy_OG_USE_Det_2, {kJaggy_DC_BASW_OG, kHokan})
            .add(kJaggy_OG_USE_Det_1_2, {kJaggy_OG_USE_Det_1_1, kJaggy_DC_BASW_OG, kMakeVHDiff})
            .add(kJaggy_OG_USE_Det_1_1, {kWB})
            .add(kJaggy_SWY_HV_FIL_4, {kJaggy_SWY_HV_FIL_3, kJaggy_SWY_HV_FIL_2})
            .add(kJaggy_SWY_HV_FIL_3, {kJaggy_SWY_HV_FIL_2, kJaggy_SWY_HV_FIL_1})
            .add(kJaggy_SWY_HV_FIL_2, {kJaggy_SWY_HV_FIL_1})
            .add(kJaggy_SWY_HV_FIL_1, {kWB})
            .add(kJaggy_DC_BASW_OG, {kHokan});
    if (s.ponyEnable == 1) {
        if (jaggy && sigma)
            qlAddWideChroma(links, {kColor, kYMain, peers.jaggy, kVK2YNR_H});
        else if (jaggy)
            qlAddWideChroma(links, {kColor, kYMain, peers.jaggy});
        else if (sigma)
            qlAddWideChroma(links, {kColor, kYMain, kVK2YNR_H});
        else
            qlAddWideChroma(links, {kColor, kYMain});
    }
    // The sigma filter reads the finished luminance: the stair-step reduction's when it runs,
    // the main luminance stage's otherwise.
    if (sigma)
        links.add(kYComp, {kVK2YNR_H}).add(kVK2YNR_H, {kVK2YNR_V}).add(kVK2YNR_V, {jaggy ? peers.jaggy : kYMain});
    return links.take();
}

std::vector<qlStageLink> qlEC223ReducedExtraLinks(const qlEC223ExtraSwitches& s, int32_t scale)
{
    qlLinks links;
    if (s.ponyEnable == 1 && scale > 512 && scale < 4096)
        qlAddWideChroma(links, {kYMain, kColor});
    return links.take();
}

}  // namespace ec223
