// A vertical FIR low-pass with as many taps as its window (3, 5, 7 or 9).
#pragma once

#include "stages/qlcImgProc.h"

class qlcVerFilterProc : public qlcImgProc {
public:
    static constexpr int32_t kKind = 7;
    qlcVerFilterProc(const char* name, int32_t window, qlcImgLayout layout, int32_t sampleSize, int32_t planes);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    void SetTaps(const int32_t* taps, int32_t normaliser);

private:
    int32_t m_taps[9] = {};
    int32_t m_normaliser = 0;
    int16_t m_tapsSet = 0;
};
