#include "detail/qlcPreWB_MakeRGBGOGProcs.h"

#include <algorithm>

#include "detail/qlDetailStage.h"
#include "stages/qlcCashImgProc.h"

namespace {

enum { kGainR = 0, kGainG = 1, kGainB = 3 };

}  // namespace

qlcPreWB_MakeRGBGOGProcs::qlcPreWB_MakeRGBGOGProcs(const char* name, qlcImgLayout layout, int32_t sampleSize,
                                                   int32_t scale)
    : qlcImgProc(name, 1, layout, sampleSize, 5), m_requestScale(scale)
{
    m_kind = kKind;
}

int32_t qlcPreWB_MakeRGBGOGProcs::Balanced(uint16_t sample, int32_t gain, double factor)
{
    const double v = double(int64_t(sample) * gain) * factor / 1024 + kPedestal;
    // No lower limit: a negative gain stays negative, as far as the plane's samples reach.
    return int32_t(std::clamp(v, double(INT32_MIN), double(kLimit)));
}

int32_t qlcPreWB_MakeRGBGOGProcs::Balance(uint16_t sample, int32_t gain, double factor) const
{
    // The integer form of the full-size white balance, with nothing limited: the brightness
    // gain's table lookup keeps a green beyond its entries at its last one.
    if (qlSwitchesOf(m_raw).whiteBalanceInteger) {
        const int64_t v = int64_t(sample) * gain / 1024 + kPedestal;
        return int32_t(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
    }
    return Balanced(sample, gain, factor);
}

int32_t qlcPreWB_MakeRGBGOGProcs::Balancing(int32_t gains[3], double* factor)
{
    const qlcDevelopParams block = qlBodyOf(m_raw);
    gains[0] = block.wbGains[kGainR];
    gains[1] = block.wbGains[kGainG];
    gains[2] = block.wbGains[kGainB];
    // The part of the brightness above a doubling; the rest is applied with the sharpening.
    return qlWhiteBalanceBrightness(block, factor);
}

int32_t qlcPreWB_MakeRGBGOGProcs::ProcessLines(int32_t first, int32_t last)
{
    int32_t gains[3];
    double f;
    if (const int32_t s = Balancing(gains, &f))
        return s;
    auto* front = dynamic_cast<qlcPreMabikiProcs*>(qlLastInputOfKind(*this, kKindPreMabiki));
    if (!front)
        return QL_RAW_BAD_SETTING;
    qlcPlaneCash* caches[3] = {front->GetCashData0(), front->GetCashData1(), front->GetCashData3()};
    if (!caches[0] || !caches[1] || !caches[2] || !qlAreaFits(m_layout))
        return QL_RAW_MISSING;
    const int32_t gR = gains[0], gG = gains[1], gB = gains[2];
    for (int32_t l = first; l <= last; ++l) {
        const uint16_t* r = caches[0]->GetLine(l);
        const uint16_t* g = caches[1]->GetLine(l);
        const uint16_t* b = caches[2]->GetLine(l);
        int32_t* out[5];
        for (int p = 0; p < 5; ++p)
            if (!(out[p] = GetLineData(l, p)))
                return QL_RAW_MISSING;
        if (!r || !g || !b)
            return QL_RAW_MISSING;
        for (int32_t x = m_layout.left; x <= m_layout.right; ++x) {
            const int32_t R = Balance(r[x], gR, f), G = Balance(g[x], gG, f), B = Balance(b[x], gB, f);
            out[0][x] = R;
            out[1][x] = int32_t(int64_t(R) - G);
            out[2][x] = int32_t(int64_t(B) - G);
            out[3][x] = B;
            out[4][x] = G;
        }
    }
    return 0;
}
