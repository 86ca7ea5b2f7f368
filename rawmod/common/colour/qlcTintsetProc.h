// The colour effect: for the colour-table effect every pixel goes to RGB codes, through the
// caller's three-dimensional table by tetrahedral interpolation, and back as luminance and colour
// differences; any other effect passes the planes on, the two differences in swapped order.
#pragma once

#include "colour/qlColourStage.h"

class qlcTintsetProc : public qlcImgProc {
public:
    static constexpr int32_t kKind = 49;
    static constexpr int32_t kTableEffect = 100;
    static constexpr int kDescriptorWords = 8;

    qlcTintsetProc(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    // Interpolates the n x n x n table at the codes r, g, b (0 ... 8191).
    static void LookupLut3D(int32_t r, int32_t g, int32_t b, const int32_t* descriptor, int32_t n, int32_t* c0,
                            int32_t* c1, int32_t* c2, const int16_t* table);
    // True for a grid size whose cells divide the code range evenly.
    static bool AllowedGridSize(int32_t n);

    qlcImgData* GetOutData0() const { return Plane(0); }
    qlcImgData* GetOutData1() const { return Plane(1); }
    qlcImgData* GetOutData2() const { return Plane(2); }

private:
    int32_t CopyTable(const int32_t* descriptor);
    qlTable<int16_t> m_table;
};
