// White balance of the sensor mosaic: every sample times the gain of its colour and the part of
// the brightness above a doubling, plus a pedestal of 128, at most 4095.
#pragma once

#include "stages/qlcImgProc.h"

// The integer form of the modules whose codecs say so (qlCodecSwitches::whiteBalanceInteger):
// gain (1/1024) x sample, truncated toward zero, plus the pedestal; nothing clipped.
int32_t qlIntegerWhiteBalance(int32_t gain, int32_t sample);

class qlcWBProc : public qlcImgProc {
public:
    static constexpr int32_t kKind = 30;
    qlcWBProc(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;

protected:
    // Columns from ... to of one line, gains[x & 1] the gain of column x: the product times f
    // / 1024 on the pedestal, at most 4095. A module may count its gains otherwise.
    virtual void BalanceLine(const int32_t* source, int32_t* destination, int32_t from, int32_t to,
                             const int32_t gains[2], double f) const;
};
