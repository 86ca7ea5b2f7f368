// Luminance mixing: R, G and B each through a tone-shaped mix curve and summed with the picture's
// weights (the main luminance to be), a linear luminance on a 10-bit scale that steers the
// sharpening gains, the clamped linear red, and on the full-size path the pre-mix luminance from
// the filtered green and the A-filter detail.
#pragma once

#include "colour/qlColourStage.h"

class qlcRamen2YMixProcs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 34;
    static constexpr int kMixEntries = 8192;

    qlcRamen2YMixProcs(const char* name, qlcImgLayout layout, int32_t sampleSize, int32_t option);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    virtual int32_t PreMix(int32_t first, int32_t last);
    // The mixing kernel; a module of another generation has its own.
    virtual int32_t MixLuminance(int32_t first, int32_t last);
    int32_t MakeMixTable();

    // The byte offset of the mix-curve set of the settings, or -1.
    static int32_t MixCurveSetOffset(int32_t effect, int32_t subSetting);
    // The weights after the colour-space re-balance.
    static void RebalanceWeights(int32_t& wR, int32_t& wG, int32_t& wB);

    qlcImgData* GetOutData0() const { return Plane(0); }
    qlcImgData* GetOutData1() const { return Plane(1); }
    qlcImgData* GetOutData2() const { return Plane(2); }
    qlcImgData* GetOutData3() const { return Plane(3); }
    const uint16_t* MixTable() const { return m_mix.get(); }

protected:
    // Where the mix curve of the develop's settings lies, -1 for settings without one, and its
    // words: the framework's sets in the module's develop table; a module may keep its own.
    virtual int32_t MixCurveSet(const qlcDevelopParams& block) const;
    virtual int32_t MixCurveWord(int32_t set, int word) const;

private:
    qlTable<uint16_t> m_mix;
    int32_t m_option;
};
