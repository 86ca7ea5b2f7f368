// The A-filter: the difference between a directional green (the vertical low-pass where the
// image is smoother vertically, the horizontal interpolation elsewhere) and the isotropic
// low-pass, weighted by the strength of the direction.
#pragma once

#include "stages/qlDirectionWeights.h"
#include "stages/qlcImgProc.h"

class qlcAFilterProc : public qlcImgProc {
public:
    static constexpr int32_t kKind = 33;
    qlcAFilterProc(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    int32_t MakeWeightTable();
    static int32_t ScaleByLevel(int32_t v, int32_t level) { return qlDirectionWeights::ScaleByLevel(v, level); }
    qlcImgData* GetOutData0() const { return Plane(0); }

private:
    qlDirectionWeights m_weights;
};
