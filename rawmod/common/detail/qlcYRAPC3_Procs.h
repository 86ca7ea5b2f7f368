// Third stage of the luminance detail chain: the luminance sharpening signal, a blend of the
// chain's detail and the main sharpening weighted by the local excess of the detail, and the
// detail magnitude that steers noise reduction.
#pragma once

#include "colour/qlColourStage.h"

class qlcYRAPC3_Procs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 41;
    qlcYRAPC3_Procs(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    qlcImgData* GetOutData0() const { return Plane(0); }
    qlcImgData* GetOutData1() const { return Plane(1); }

    // The weight of the chain's detail at an excess E on the full-size path, in 1/1024; false
    // for knee points that give no slope.
    struct Knee {
        int32_t x1, y1, x2, y2;
        int64_t k, c;
    };
    static bool MakeKnee(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Knee* knee);
    static int32_t KneeWeight(const Knee& knee, int32_t E);

private:
    int32_t LocalMaximum(int32_t first, int32_t last);
    int32_t Blend(int32_t first, int32_t last);
    int32_t BlendReduced(int32_t first, int32_t last);
    int32_t BlendFull(int32_t first, int32_t last);
};
