// The horizontal low-pass of the colour planes: the matrix stage's first plane and the two
// chroma medians, with a seven- or nine-tap kernel chosen by the develop table.
#pragma once

#include "stages/qlcHorFilterProc.h"

class qlcHorLpfForColor : public qlcHorFilterProc {
public:
    static constexpr int32_t kKind = 17;
    qlcHorLpfForColor(const char* name, qlcImgLayout layout);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    static int32_t Lowpass7(qlcHorLpfForColor& stage, int32_t first, int32_t last, qlcImgProc* source, int32_t plane,
                            qlcImgData* destination);
    static int32_t Lowpass9(qlcHorLpfForColor& stage, int32_t first, int32_t last, qlcImgProc* source, int32_t plane,
                            qlcImgData* destination);
};

// The three-tap low-pass of the demosaicing stage's R and B planes (16x).
class qlcHorLpfForRGBtoYProc : public qlcHorFilterProc {
public:
    static constexpr int32_t kKind = 35;
    qlcHorLpfForRGBtoYProc(const char* name, qlcImgLayout layout);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    qlcImgData* GetOutData0() const { return Plane(0); }
    qlcImgData* GetOutData1() const { return Plane(1); }
};
