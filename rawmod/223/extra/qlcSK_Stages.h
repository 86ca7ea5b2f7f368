// The sharpening boost: where the green interpolated along the lines and along the columns
// disagrees in its gradients the demosaicing is unreliable (false colour), and saturated colour
// in two fixed hue windows (280 to 350 and 80 to 130 degrees) may take more sharpening. Six
// stages: the two interpolations, their gradients, the false-colour measure, its 3 x 3 maximum,
// saturation, hue membership and reliability, and the boost.
#pragma once

#include "colour/qlColourStage.h"
#include "extra/qlEC223ExtraStage.h"

namespace ec223 {

class qlcSK_BC_Fdet11Proc : public qlEC223ExtraStage {
public:
    qlcSK_BC_Fdet11Proc(const char* name, qlcImgLayout layout, int32_t sampleSize)
        : qlEC223ExtraStage(name, 5, layout, sampleSize, 2, kKindSK_BC_Fdet11)
    {
    }
    int32_t ProcessLines(int32_t first, int32_t last) override;
};

class qlcSK_BC_Fdet12Proc : public qlEC223ExtraStage {
public:
    qlcSK_BC_Fdet12Proc(const char* name, qlcImgLayout layout, int32_t sampleSize)
        : qlEC223ExtraStage(name, 5, layout, sampleSize, 2, kKindSK_BC_Fdet12)
    {
    }
    int32_t ProcessLines(int32_t first, int32_t last) override;
};

class qlcSK_BC_Fdet2Proc : public qlEC223ExtraStage {
public:
    qlcSK_BC_Fdet2Proc(const char* name, qlcImgLayout layout, int32_t sampleSize)
        : qlEC223ExtraStage(name, 1, layout, sampleSize, 1, kKindSK_BC_Fdet2)
    {
    }
    int32_t ProcessLines(int32_t first, int32_t last) override;
};

class qlcSK_BC_Fdet3Proc : public qlEC223MaximumStage {
public:
    qlcSK_BC_Fdet3Proc(const char* name, qlcImgLayout layout, int32_t sampleSize)
        : qlEC223MaximumStage(name, layout, sampleSize, kKindSK_BC_Fdet3, kKindSK_BC_Fdet2)
    {
    }
};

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
};

class qlcSK_BC2Proc : public qlEC223ExtraStage {
public:
    qlcSK_BC2Proc(const char* name, qlcImgLayout layout, int32_t sampleSize)
        : qlEC223ExtraStage(name, 1, layout, sampleSize, 1, kKindSK_BC2)
    {
    }
    int32_t ProcessLines(int32_t first, int32_t last) override;
};

}  // namespace ec223
