// The module's aperture-correction stages of the full-size graph: horizontal detail of the
// prefiltered luminance, vertical and two-dimensional detail of the notch output, the A-filter's
// detail, each shaped by its gain curve with level-dependent coring, and the edge measures of the
// white-balanced mosaic.
#pragma once

#include "qlEC223ApcGain.h"
#include "qlEC223DevelopElements.h"
#include "qlEC223KernelStage.h"

namespace ec223 {

// The wide-gain stages are the module's own: other kernels than the framework's, and a
// 131072-entry gain table for each detail plane, cored by the sharpening-gain level, in place
// of a 65536-entry curve.
template <int Tables>
class qlEC223WideGainStage : public qlcImgProc {
public:
    qlEC223WideGainStage(const char* name, int32_t window, qlcImgLayout layout, int32_t sampleSize, int32_t planes,
                         int32_t kind)
        : qlcImgProc(name, window, layout, sampleSize, planes)
    {
        m_kind = kind;
    }

protected:
    qlApcGainTable m_gain[Tables];
};

using qlEC223WideGainHAPC_Procs = qlEC223KernelStage<qlEC223WideGainStage<2>, 19, 1, 2>;
template <>
int32_t qlEC223WideGainHAPC_Procs::ProcessLines(int32_t first, int32_t last);

using qlEC223WideGainVAPC_Procs = qlEC223KernelStage<qlEC223WideGainStage<1>, 23, 7, 2>;
template <>
int32_t qlEC223WideGainVAPC_Procs::ProcessLines(int32_t first, int32_t last);

using qlEC223WideGainRAPC_Procs = qlEC223KernelStage<qlEC223WideGainStage<1>, 20, 7, 3>;
template <>
int32_t qlEC223WideGainRAPC_Procs::ProcessLines(int32_t first, int32_t last);

using qlEC223WideGainAAPC_Procs = qlEC223KernelStage<qlEC223WideGainStage<1>, 21, 7, 1>;
template <>
int32_t qlEC223WideGainAAPC_Procs::ProcessLines(int32_t first, int32_t last);

// Not the framework's stage: vertical and horizontal edge measures of the white-balanced mosaic.
class qlEC223MosaicEdgeY2BC_BcGainProcs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 24;
    qlEC223MosaicEdgeY2BC_BcGainProcs(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;
};

}  // namespace ec223
