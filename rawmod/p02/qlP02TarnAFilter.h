// The A-filter of the module's own stage family: per sample, the weight of the direction map's
// strength times the vertical or the horizontal high-pass of the green paths. Its weight ramp's
// shift and threshold come from the file's tuning by the develop's sharpness.
#pragma once

#include "stages/qlDirectionWeights.h"
#include "stages/qlcImgProc.h"

namespace p02 {

class qlcAFilterProcTarn : public qlcImgProc {
public:
    static constexpr int32_t kKind = 73;
    qlcAFilterProcTarn(const char* name, qlcImgLayout layout, int32_t sampleSize);
    // 96 when the first four inputs are not the horizontal filter, the two green paths and the
    // direction map, or for a ramp the tuning cannot give; 3 without memory.
    int32_t ProcessLines(int32_t first, int32_t last) override;
    int32_t MakeWeightTable();

private:
    qlDirectionWeights m_weights;
};

}  // namespace p02
