// Bilinear demosaicing into four full planes R, G1 field, G2 field and B (at 4x), vertically
// first, then horizontally, with the two green fields exchanged where the direction map says
// the image is clearly smoother vertically.
#pragma once

#include "stages/qlcImgProc.h"

class qlcHokan_VH : public qlcImgProc {
public:
    static constexpr int32_t kKind = 36;
    static constexpr uint16_t kReferenceThreshold = 384;

    qlcHokan_VH(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    qlcImgData* GetOutData0() const { return Plane(0); }
    qlcImgData* GetOutData1() const { return Plane(1); }
    qlcImgData* GetOutData2() const { return Plane(2); }
    qlcImgData* GetOutData3() const { return Plane(3); }

protected:
    // The kinds of the mosaic and of the direction map it reads.
    virtual int32_t MosaicKind() const { return 30; }
    virtual int32_t DirectionKind() const { return 4; }
    // How far below zero the direction map must lie for the greens to be exchanged: 0, or the
    // refusal of a module whose threshold comes from a setting.
    virtual int32_t ExchangeThreshold(int32_t* threshold) const;

    // The pass after the interpolation: the green exchange; a module may make other planes of
    // the four.
    virtual int32_t FinishPlanes(int32_t first, int32_t last) { return SwapGreens(first, last); }

    int32_t InterpolateVertical(int32_t first, int32_t last);
    int32_t InterpolateHorizontal(int32_t first, int32_t last);
    int32_t SwapGreens(int32_t first, int32_t last);
};
