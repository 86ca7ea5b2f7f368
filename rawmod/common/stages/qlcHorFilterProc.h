// A horizontal FIR low-pass of 3, 5, 7 or 9 taps; columns too near the ends of the work range
// for the kernel are copied, scaled by the kernel's gain.
#pragma once

#include "stages/qlcImgProc.h"

class qlcHorFilterProc : public qlcImgProc {
public:
    static constexpr int32_t kKind = 3;
    qlcHorFilterProc(const char* name, int32_t taps, qlcImgLayout layout, int32_t sampleSize, int32_t planes);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    void SetTaps(const int32_t* taps, int32_t normaliser);
    // Filters plane `plane` of source into destination over window lines first ... last.
    int32_t FilterLines(qlcImgProc* source, int32_t plane, qlcImgData* destination, int32_t first, int32_t last);

protected:
    int32_t m_tapCount;
    int32_t m_normaliser = 0;
    int16_t m_tapsSet = 0;
    int32_t m_taps[9] = {};
};
