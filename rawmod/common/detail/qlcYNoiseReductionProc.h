// Luminance noise reduction: each luminance sample blended towards the median of its 5 x 5
// neighbourhood where the detail signal of the luminance chain shows a flat picture, by the
// strength of the develop's noise-reduction level.
#pragma once

#include "colour/qlColourStage.h"
#include "detail/qlNoiseReductionRow.h"

class qlcYNoiseReductionProc : public qlcImgProc {
public:
    static constexpr int32_t kKind = 50;
    qlcYNoiseReductionProc(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    qlcImgData* GetOutData1() const { return Plane(1); }

private:
    // The row of the develop's level, checked; 96 for a level or row the stage cannot use.
    int32_t RowOfDevelop(qlNoiseReductionRow* row) const;
    int32_t DetailMaximum(int32_t first, int32_t last);
    int32_t MedianBlend(int32_t first, int32_t last);
};
