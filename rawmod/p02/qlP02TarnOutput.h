// The output stage of the module's own stage family: the final luminance and the colour end's
// Cr and Cb become interleaved 8- or 16-bit R, G, B, through the develop's tone curves when it
// gives any (decided once, at the first line). The lines are written as the framework's output
// stage writes them.
#pragma once

#include "colour/qlcYuv2RgbOutProc.h"

namespace p02 {

class qlcYuv2RgbOutProcTarn : public qlcYuv2RgbOutProc {
public:
    static constexpr int32_t kKind = 72;
    qlcYuv2RgbOutProcTarn(const char* name, qlcImgLayout layout, int32_t sampleSize, const qlcImgLayout* output);
    // 96 when input slots 0 and 1 are not the colour end and the luminance, 98 when both hold
    // the same kind, 3 without memory for the tone tables, 7 for a sample size other than 1, 2.
    int32_t ProcessLines(int32_t first, int32_t last) override;
    // Each table from its curve, or the identity on a half scale for a curve without points.
    static int32_t MakeToneLuts(const qlcDevelopParams& block, uint16_t* const tables[kCurves]);
    int16_t ToneMode() const { return m_toneMode; }

private:
    int16_t m_toneMode = -1;  // -1 until the first line; then 0 plain, 1 through the tone tables
    qlTable<uint16_t> m_luts[kCurves];
};

}  // namespace p02
