// The module's aperture-correction stages of the full-size graph: horizontal detail of the
// prefiltered luminance, vertical and two-dimensional detail of the notch output, the A-filter's
// detail, each shaped by its gain curve with level-dependent coring, and the edge measures of the
// white-balanced mosaic.
#pragma once

#include "qlEC223ApcGain.h"

namespace ec223 {

// Develop parameters of the aperture-correction stages.
enum : int32_t {
    kRapcBlend = 43,
    kRapcVerMode = 44,
    kRapcHorMode = 45,
    kRapcSmoothMode = 46,
    kHapcCurve0 = 47,
    kHapcCurve1 = 58,
    kVapcCurve = 69,
    kRapcCurve = 80,
    kAapcCurve = 91,
};

class qlEC223HAPC_Procs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 19;
    qlEC223HAPC_Procs(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;

private:
    qlApcGainTable m_gain[2];
};

class qlEC223VAPC_Procs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 23;
    qlEC223VAPC_Procs(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;

private:
    qlApcGainTable m_gain;
};

class qlEC223RAPC_Procs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 20;
    qlEC223RAPC_Procs(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;

private:
    qlApcGainTable m_gain;
};

class qlEC223AAPC_Procs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 21;
    qlEC223AAPC_Procs(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;

private:
    qlApcGainTable m_gain;
};

class qlEC223Y2BC_BcGainProcs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 24;
    qlEC223Y2BC_BcGainProcs(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;
};

}  // namespace ec223
