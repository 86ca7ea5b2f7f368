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

class qlcHAPC_Procs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 19;
    qlcHAPC_Procs(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;

private:
    qlApcGainTable m_gain[2];
};

class qlcVAPC_Procs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 23;
    qlcVAPC_Procs(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;

private:
    qlApcGainTable m_gain;
};

class qlcRAPC_Procs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 20;
    qlcRAPC_Procs(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;

private:
    qlApcGainTable m_gain;
};

class qlcAAPC_Procs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 21;
    qlcAAPC_Procs(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;

private:
    qlApcGainTable m_gain;
};

class qlcY2BC_BcGainProcs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 24;
    qlcY2BC_BcGainProcs(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;
};

}  // namespace ec223
