#include "detail/qlcCNoiseReduction2Proc.h"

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
    const int64_t k = row.strength;
    for (int32_t y = first; y <= last; ++y) {
        const int32_t* A = neighbours->GetLineData(y, 0);
        if (!A)
            return QL_RAW_MISSING;
        for (int plane = 0; plane < 2; ++plane) {
            const int32_t* C[3];
            int32_t* out = GetLineData(y, plane);
            if (!qlThreeLines(*neighbours, y, plane + 1, C) || !out)
                return QL_RAW_MISSING;
            for (int32_t x = m_layout.left; x <= m_layout.right; ++x) {
                const int64_t c = C[1][x];
                const int64_t w = ramp(A[x]);
                const int64_t f = (int64_t(C[0][x]) + 2 * c + C[2][x]) / 4;
                const int64_t t = (w * f + (1024 - w) * c) / 1024;
                out[x] = qlMixByStrength(t, c, k);
            }
        }
    }
    return 0;
}
