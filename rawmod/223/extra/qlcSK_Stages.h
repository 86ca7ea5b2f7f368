// The sharpening boost: where the green interpolated along the lines and along the columns
// disagrees in its gradients the demosaicing is unreliable (false colour), and saturated colour
// in two fixed hue windows (280 to 350 and 80 to 130 degrees) may take more sharpening. Six
// stages: the two interpolations, their gradients, the false-colour measure, its 3 x 3 maximum,
// saturation, hue membership and reliability, and the boost.
#pragma once

#include <array>

#include "colour/qlColourStage.h"
#include "extra/qlEC223ExtraStage.h"

namespace ec223 {

using qlcSK_BC_Fdet11Proc = qlEC223KernelStage<qlEC223ExtraStage, kKindSK_BC_Fdet11, 5, 2>;
template <>
int32_t qlcSK_BC_Fdet11Proc::ProcessLines(int32_t first, int32_t last);

using qlcSK_BC_Fdet12Proc = qlEC223KernelStage<qlEC223ExtraStage, kKindSK_BC_Fdet12, 5, 2>;
template <>
int32_t qlcSK_BC_Fdet12Proc::ProcessLines(int32_t first, int32_t last);

using qlcSK_BC_Fdet2Proc = qlEC223KernelStage<qlEC223ExtraStage, kKindSK_BC_Fdet2, 1, 1>;
template <>
int32_t qlcSK_BC_Fdet2Proc::ProcessLines(int32_t first, int32_t last);

using qlcSK_BC_Fdet3Proc = qlEC223MaximumOf<kKindSK_BC_Fdet3, kKindSK_BC_Fdet2>;

class qlcSK_BC1Proc : public qlEC223ExtraStage {
public:
    // Hue tables: one entry per 1/1024 degree.
    static constexpr int32_t kHueEntries = 360 * 1024;
    qlcSK_BC1Proc(const char* name, qlcImgLayout layout, int32_t sampleSize)
        : qlEC223ExtraStage(name, 1, layout, sampleSize, 10, kKindSK_BC1)
    {
    }
    int32_t ProcessLines(int32_t first, int32_t last) override;
    // A hue window's table: 0 outside a ... d degrees, 1024 over b ... c, ramps of four steps
    // of 256 between.
    static void BuildHueWindow(int32_t* table, int32_t a, int32_t b, int32_t c, int32_t d);
    // The index of the hue of the skewed colour differences (a, b), 0 ... kHueEntries - 1.
    int32_t HueIndex(int32_t a, int32_t b) const;

private:
    int32_t PassA(int32_t first, int32_t last);
    int32_t PassB(int32_t first, int32_t last);
    int32_t PassC(int32_t first, int32_t last);
    int32_t PassD(int32_t first, int32_t last);
    qlTable<int32_t> m_window1;
    qlTable<int32_t> m_window2;
    static constexpr int32_t kSkSaturations = 511;
    int32_t m_satRamp[kSkSaturations];
    int32_t m_satBand[kSkSaturations];
    std::array<int32_t, 4> m_satFrom{};  // the settings the two tables were worked out for
    bool m_satTabled = false;
};

// The hue index (0 ... kHueEntries - 1) of the differences Y and X, each held to -511 ... 511.
int32_t qlSkHueIndex(int32_t Y, int32_t X);

using qlcSK_BC2Proc = qlEC223KernelStage<qlEC223ExtraStage, kKindSK_BC2, 1, 1>;
template <>
int32_t qlcSK_BC2Proc::ProcessLines(int32_t first, int32_t last);

}  // namespace ec223
