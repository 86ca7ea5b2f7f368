// Second chroma noise reduction: both colour differences smoothed vertically with a 1-2-1 filter
// where the picture is flat, by the strength of the develop's noise-reduction level.
#pragma once

#include "colour/qlColourStage.h"

class qlcCNoiseReduction2Proc : public qlcImgProc {
public:
    static constexpr int32_t kKind = 53;
    qlcCNoiseReduction2Proc(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    qlcImgData* GetOutData0() const { return Plane(0); }
    qlcImgData* GetOutData1() const { return Plane(1); }
};
