// The output stage: luminance and colour differences become interleaved R, G, B samples of 8 or
// 16 bits, optionally bent through the develop's master and per-channel tone curves, and each
// finished line is written to the client's output stream.
#pragma once

#include "colour/qlColourStage.h"
#include "qllStream.h"
#include "stages/qlcOutputProc.h"
#include "tonecurve/qlToneCurve.h"

class qlcYuv2RgbOutProc : public qlcOutputProc {
public:
    static constexpr int32_t kKind = 28;
    static constexpr int kCurves = 4;
    static constexpr int kCurvePoints = 12;
    static constexpr int32_t kToneEntries = 65536;

    // The layout's width is three times the pixel width; output tells the columns WriteLine sends.
    qlcYuv2RgbOutProc(const char* name, qlcImgLayout layout, int32_t sampleSize, const qlcImgLayout* output);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    int32_t WriteLine(qllStream* out) override;
    // Fills table[0 ... n] through the curve's points on a half scale.
    static int32_t MakeToneCurveLut(const qlDevT_ToneCurve* curve, uint16_t* table, int32_t n);

    int32_t Convert16(int32_t first, int32_t last);
    int32_t Convert8(int32_t first, int32_t last);
    int32_t ConvertThroughCurves(int32_t first, int32_t last, const qlDevT_ToneCurve curves[kCurves]);
    bool CurvesInUse() const { return m_flags[0] || m_flags[1] || m_flags[2] || m_flags[3]; }
    const uint16_t* ToneTable(int k) const { return m_tables[k].get(); }

protected:
    // Where a module's develop keeps its settings: whether the develop is plain (no curves) and
    // the four curves master, R, G, B; 0, or the status of curves the stage cannot take. The
    // framework's read the parameter body.
    virtual int32_t DevelopCurves(bool* plain, qlDevT_ToneCurve curves[kCurves]) const;
    // The kernels truncate toward zero (16-bit: sum / 128; 8-bit: sum / 32768) instead of
    // rounding; a module whose output is made so says so.
    virtual bool TruncatingKernels() const { return false; }

private:
    template <typename Row>
    int32_t ConvertRows(int32_t first, int32_t last, Row row);
    template <typename Channel>
    int32_t ConvertLines(int32_t first, int32_t last, Channel channel);

    const qlcImgLayout* m_output;
    int16_t m_flags[kCurves] = {};
    qlTable<uint16_t> m_tables[kCurves];
    qlTable<uint8_t> m_line;  // the line WriteLine narrows and writes
    uint32_t m_lineBytes = 0;
};
