/*
 * Smooths the two colour planes left by the first chroma reduction, guided by the detail maximum
 * that stage keeps in its plane 0. One line description serves both planes: ramp and strength are
 * set once, the detail once per line, and the source and output lines per plane.
 */
#include "detail/qlcCNoiseReduction2Proc.h"

#include "detail/qlChromaSmoothLine.h"
#include "detail/qlDetailStage.h"
#include "detail/qlNoiseReductionRow.h"
#include "detail/qlcCNoiseReduction1Proc.h"

qlcCNoiseReduction2Proc::qlcCNoiseReduction2Proc(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 5, layout, sampleSize, 2)
{
    m_kind = kKind;
}

int32_t qlcCNoiseReduction2Proc::ProcessLines(int32_t first, int32_t last)
{
    qlNoiseReductionRow row;
    if (const int32_t s = qlNoiseReductionRowOf(m_raw, &row))
        return s;
    qlcImgProc* neighbours = qlNoiseInputOfKind(*this, qlcCNoiseReduction1Proc::kKind);
    if (!neighbours)
        return QL_RAW_MISSING;
    qlDetailRamp ramp;
    if (!ramp.Set(row.secondChromaLow, row.secondChromaHigh) || !qlAreaFits(m_layout))
        return QL_RAW_BAD_SETTING;
    qlChromaSmoothLine line{};
    line.ramp = ramp;
    line.strength = row.strength;
    for (int32_t y = first; y <= last; ++y) {
        if (!(line.detail = neighbours->GetLineData(y, 0)))
            return QL_RAW_MISSING;
        for (int plane = 0; plane < 2; ++plane) {
            line.out = GetLineData(y, plane);
            // The source's plane 0 is detail, not colour, so its planes 1 and 2 feed planes 0 and
            // 1 here.
            if (!qlThreeLines(*neighbours, y, plane + 1, line.lines) || !line.out)
                return QL_RAW_MISSING;
            qlChromaSmooth(line, m_layout.left, m_layout.right);
        }
    }
    return 0;
}
