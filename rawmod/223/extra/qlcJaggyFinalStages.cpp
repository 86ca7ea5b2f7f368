/*
 * Builds a replacement for fine detail out of the directional planes and blends it into the final
 * luminance. The rate stage picks a diagonal per pixel by the sign of the direction measure and
 * adds a tone difference along it to a cored, level-scaled difference across it. The last stage
 * reads that plane, derives a base and an ordinary detail from the colour planes, and mixes the
 * two details by a direction weight and an area weight. The free functions turn curve settings
 * into table entries, and each stage builds its tables once and then keeps them.
 */
#include "extra/qlcJaggyFinalStages.h"

#include <algorithm>
#include <cmath>

#include "extra/qlEC223ExtraKernels.h"

namespace ec223 {

namespace {

int64_t qlLimit(int64_t v, int64_t lo, int64_t hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// The low `bits` bits of v read as a signed number.
int64_t qlSigned(int64_t v, int bits)
{
    const int64_t m = int64_t(1) << bits;
    v &= m - 1;
    // With 9 bits, 255 stays 255 and 300 becomes -212.
    return v >= m / 2 ? v - m : v;
}

}  // namespace

// K[0] to K[6] are the slopes, K[7] to K[12] the offsets of segments 1 to 6; segment 0 starts at
// zero. For i = 1184, 160 into segment 1, a slope of 8 and an offset value of 100 give 80 + 3200 =
// 3280, and 820 after the last shift.
int64_t qlSevenSegmentTone(const int32_t (&K)[13], int32_t i)
{
    static constexpr int32_t kStart[] = {0, 1024, 2048, 4096, 8192, 12288, 16384};
    static constexpr int32_t kShift[] = {4, 4, 5, 5, 6, 7, 8};
    int s = 6;
    while (s > 0 && i < kStart[s])
        --s;
    const int64_t slope = K[s] & 0xFFFF;
    const int64_t offset = s == 0 ? 0 : (32 * int64_t(K[6 + s] & 0xFFFF)) % 65536;
    return ((((i - kStart[s]) * slope) >> kShift[s]) + offset) >> 2;
}

int32_t qlBaseTone(const int32_t (&v)[47], int32_t a)
{
    const int32_t x = std::min(((a >> 2) & 0x1FFF) >> 2, 2047);
    static constexpr int32_t kModeBreaks[4][3] = {{252, 480, 828}, {126, 240, 414}, {63, 120, 207}, {63, 120, 207}};
    const int mode = 2 * (v[46] & 1) + (v[45] & 1);
    // Each segment owns six consecutive values of v, and the breaks that are not fixed by the mode
    // sit in between at 0, 31 and 38. The search below stops at the first break above x, so the
    // breaks have to ascend for every segment to be reachable.
    const int32_t breaks[6] = {v[0], kModeBreaks[mode][0], kModeBreaks[mode][1], kModeBreaks[mode][2], v[31], v[38]};
    static constexpr int kSegmentFirst[7] = {1, 7, 13, 19, 25, 32, 39};
    int segment = 0;
    int32_t x0 = 0;
    while (segment < 6 && x >= breaks[segment]) {
        x0 = breaks[segment];
        ++segment;
    }
    x0 &= 0x7FF;
    const int32_t* s = &v[kSegmentFirst[segment]];
    const int64_t o = qlSigned(s[0], 9), l = s[1] & 0xFFF, slope = qlSigned(s[2], 11);
    const int32_t c = s[3] & 3, half = s[4] & 1, fine = s[5] & 1;
    // The masks give each step a fixed width, and a value beyond it wraps. For a = 1600 in mode 0
    // with v[0] = 50, x is 100 and d is 1600 - 800 = 800; slope 0, l = 64, c = 0, half = 0 and o =
    // 2 then give u = 1024, p = 800, then 200, and a result of 264.
    const int64_t d15 = (int64_t(a) - 16 * int64_t(x0)) & 0x7FFF;
    const int64_t d = d15 & 0x3FFF;
    const int64_t t = qlSigned((d * slope) >> (fine ? 6 : 7), 18);
    const int64_t n = half ? (d15 >> 2) & 0x3FFF : d;
    const int64_t u = (t + 16 * l) & 0x1FFFF;
    int64_t p = ((n * u) >> 10) & 0x1FFFFF;
    p = std::min<int64_t>(p >> 2, 262143);
    p = (p >> c) & 0x7FFF;
    return int32_t(qlLimit(p + 32 * o, 0, 8191));
}

void qlBuildJaggyCoring(const int32_t (&curve)[10], int32_t* table)
{
    // Segment ends past the table end the segment at the table's end.
    const int64_t E0 = qlLimit(64 * int64_t(curve[0]), 0, kJaggyCoringEntries);
    const int64_t E1 = qlLimit(64 * int64_t(curve[1]), 0, kJaggyCoringEntries);
    const int64_t start1 = curve[2], start2 = curve[3];
    // A half flag adds one half to its slope: k0 = 8 gives entry 160 the value 160, and 160 * 17 /
    // 16 = 170 with the flag set.
    const bool half2 = curve[4] == 1, half1 = curve[5] == 1, half0 = curve[6] == 1;
    const int64_t k2 = curve[7], k1 = curve[8], k0 = curve[9];
    for (int64_t i = 0; i < E0; ++i)
        table[i] = int32_t(half0 ? i * (2 * k0 + 1) / 16 : k0 * i / 8);
    for (int64_t i = E0; i < E1; ++i)
        table[i] = int32_t(64 * start1 + (half1 ? (i - E0) * (2 * k1 + 1) / 16 : k1 * (i - E0) / 8));
    // Starting at the larger end keeps the first segment intact when E1 lies below E0, while the
    // distance still counts from E1.
    for (int64_t i = std::max(E0, E1); i < kJaggyCoringEntries; ++i)
        table[i] = int32_t(64 * start2 + (half2 ? (i - E1) * (2 * k2 + 1) / 8192 : k2 * (i - E1) / 4096));
}

void qlBuildJaggyLevelGain(const int32_t (&c)[11], int32_t G, int32_t* table)
{
    const int32_t highSlopeCode = c[0], lowStepCode = c[1], highStartCode = c[2];
    const int64_t level[3] = {c[3], c[4], c[5]};
    const int32_t b2 = c[6], b1 = c[7];
    const int64_t slope1 = c[8], slope0 = c[9], slope2 = c[10];
    // Codes 8 to 15 lie below code 0: b1 = 15 gives 144 and b1 = 0 gives 160, b2 = 15 gives 352
    // and b2 = 0 gives 384.
    const int64_t B1 = b1 < 8 ? 32 * int64_t(b1) + 160 : 16 * int64_t(b1) - 96;
    const int64_t B2 = b2 < 8 ? 32 * int64_t(b2) + 384 : 32 * int64_t(b2) - 128;
    for (int64_t i = 0; i < kLevelWeightEntries; ++i) {
        int64_t v;
        if (i < B1)
            v = (-(i * slope0)) / 16 + level[0];
        else if (i < B2)
            v = (-((i - B1) * slope1)) / 16 + level[1];
        else
            v = (-((i - B2) * slope2)) / 16 + level[2];
        table[i] = int32_t(v * G / 256);
    }
    // Caps the dark end with a ramp from zero, up to the first entry that is not above it. Code 2
    // gives a step of 8, so with G = 256 entry 5 is held to 40.
    if (lowStepCode >= 1 && lowStepCode <= 3) {
        const int64_t step = 32 >> lowStepCode;
        for (int64_t i = 0; i < kLevelWeightEntries; ++i) {
            const int64_t r = G * (i * step) / 256;
            if (table[i] <= r)
                break;
            table[i] = int32_t(r);
        }
    }
    if (highSlopeCode >= 1 && highSlopeCode <= 3) {
        const int64_t slope = 8 >> highSlopeCode;
        // The bright end is capped by a ramp that falls to zero at s, walked downwards until an
        // entry is not above it. A start code of 4 gives s = 896 and H = 896; with slope code 1
        // and G = 256, entry 880 is held to 16.
        const int64_t s = highStartCode == 0 ? 1024 : 768 + 32 * int64_t(highStartCode);
        int64_t H = 1023;
        if (s < 1023) {
            // The largest of 1016, 1008, ... not above s; the limit keeps off the lower half.
            H = 1016;
            while (H > s && H > 512)
                H -= 8;
            for (int64_t i = H + 1; i < kLevelWeightEntries; ++i)
                table[i] = 0;
        }
        for (int64_t i = H; i >= 513; --i) {
            const int64_t r = ((s - i) * slope / 4) * G / 256;
            if (table[i] <= r)
                break;
            table[i] = int32_t(r);
        }
    }
}

bool qlcJaggy_SWY_OG_Rate_APCProc::ExposureOf(int32_t e, Exposure* out)
{
    if (e < -64 || e > 64)
        return false;
    // The division truncates toward zero, so Es and Et move in whole stops while g moves
    // continuously. For e = -48, q is -1, both factors are 512 and g is about 0.35. Above 32, g
    // and Es stay at a doubling, but Et reaches 4096 at e = 64.
    const int32_t q = e / 32;
    out->g = e >= 32 ? 2.0 : std::pow(2.0, e / 32.0);
    out->g1024 = e >= 32 ? 2048.0 : 1024.0 * out->g;
    out->Es = e >= 32 ? 2048 : int64_t(1) << (q + 10);
    out->Et = int64_t(1) << (q + 10);
    return true;
}

// A table is filled when its pointer is still empty, from the settings of that moment; later calls
// reuse it whatever the settings have become. A failed allocation leaves the earlier tables in
// place for the next call.
int32_t qlcJaggy_SWY_OG_Rate_APCProc::BuildTables()
{
    const qlEC223ExtraParams& p = m_params;
    if (!m_rateTone) {
        if (!qlAllocTable(m_rateTone, kJaggyToneEntries))
            return QL_RAW_NO_MEMORY;
        // The value wraps at 16 bits before the limit is applied, unlike the detail tone of the
        // last stage, which is limited directly.
        for (int32_t i = 0; i < kJaggyToneEntries; ++i)
            m_rateTone[i] = uint16_t(std::min<int64_t>(qlSevenSegmentTone(p.jagRateCurve, i) & 0xFFFF, 8191));
    }
    if (!m_coring) {
        if (!qlAllocTable(m_coring, kJaggyCoringEntries))
            return QL_RAW_NO_MEMORY;
        qlBuildJaggyCoring(p.jagCoringCurve, m_coring.get());
    }
    const int32_t G = p.jagGainSel == 1 ? 256 : p.jagGain;
    if (!m_posGain) {
        if (!qlAllocTable(m_posGain, kLevelWeightEntries))
            return QL_RAW_NO_MEMORY;
        qlBuildJaggyLevelGain(p.jagPosGainCurve, G, m_posGain.get());
    }
    if (!m_negGain) {
        if (!qlAllocTable(m_negGain, kLevelWeightEntries))
            return QL_RAW_NO_MEMORY;
        qlBuildJaggyLevelGain(p.jagNegGainCurve, G, m_negGain.get());
    }
    return 0;
}

int32_t qlcJaggy_SWY_OG_Rate_APCProc::ProcessLines(int32_t first, int32_t last)
{
    const qlEC223ExtraParams& p = m_params;
    Exposure ex{};
    if (!ExposureOf(p.exposureSetting, &ex))
        return QL_RAW_BAD_SETTING;
    if (const int32_t s = BuildTables())
        return s;
    qlcImgProc* mix = LastInput(kKindRamen2YMix);
    qlcImgProc* fil3 = LastInput(kKindJaggy_SWY_HV_FIL_3);
    qlcImgProc* fil4 = LastInput(kKindJaggy_SWY_HV_FIL_4);
    qlcImgProc* dir = LastInput(kKindJaggy_SWY_USE_Det_2);
    qlcImgProc* gain = LastInput(kKindLG_BC_GAIN);
    if (!mix || !fil3 || !fil4 || !dir || !gain || !AreaFits(0, 0))
        return QL_RAW_BAD_SETTING;
    auto toneIndex = [&](int64_t v, int32_t shift, int32_t offset) {
        const double scaled = std::trunc(double((v << (shift & 31)) - offset) * ex.g);
        return int32_t(qlLimit(int64_t(qlLimit(int64_t(scaled), INT32_MIN, INT32_MAX)) >> 1, 0, kJaggyToneEntries - 1));
    };
    const int32_t diffShift = (p.jagRateDiffShift - 1) & 31;
    for (int32_t o = first; o <= last; ++o) {
        const int32_t* Yl = LineOf(mix, o, 2);
        const int32_t* Sm = LineOf(fil3, o, 0);
        const int32_t* H[4] = {LineOf(fil4, o, 0), LineOf(fil4, o, 1), LineOf(fil4, o, 2), LineOf(fil4, o, 3)};
        const int32_t* D = LineOf(dir, o, 0);
        const int32_t* Gn = LineOf(gain, o, 0);
        int32_t* out = GetLineData(o, 0);
        if (!Yl || !Sm || !H[0] || !H[1] || !H[2] || !H[3] || !D || !Gn || !out)
            return QL_RAW_MISSING;
        for (int32_t x = L(); x <= R(); ++x) {
            // The direction chooses the smoothed plane and the difference plane together, so both
            // terms of the result describe the same diagonal.
            const bool rising = D[x] < 0;
            const int64_t b = m_rateTone[toneIndex(Sm[x], p.jagRateBaseShift, p.jagRateBaseOffset)];
            const int64_t t = m_rateTone[toneIndex(rising ? H[0][x] : H[1][x], p.jagRateDirShift, p.jagRateDirOffset)];
            const int64_t P = t - b;
            const int64_t Q = rising ? H[2][x] : H[3][x];
            const int64_t Rr = ((Q << diffShift) - p.jagRateDiffOffset) >> 3;
            const int64_t R2 = Rr < -131072 ? -262144 : Rr >= 131072 ? 262142 : 2 * Rr;
            const int64_t S = R2 * ex.Es / 1024;
            const int64_t c = qlSigned(int64_t(Gn[x]) * p.jagCoringGain, 26);
            const int64_t T = c * ex.Et / 1024;
            // The threshold T comes off the magnitude and the sign is put back afterwards: S =
            // -500 with T = 100 reads entry 400 and negates it. Magnitudes not above T read entry
            // 0.
            int64_t U = S < 0 ? -int64_t(m_coring[qlLimit(-S - T, 0, kJaggyCoringEntries - 1)])
                              : int64_t(m_coring[qlLimit(S - T, 0, kJaggyCoringEntries - 1)]);
            U >>= 1;
            const int64_t V = x >= L() + 2 && x <= R() - 2
                                  ? (int64_t(Yl[x - 2]) + Yl[x + 2] + 2 * (int64_t(Yl[x - 1]) + Yl[x] + Yl[x + 1])) / 8
                                  : Yl[x];
            const int64_t n = qlLimit(int64_t(std::trunc(double(V) * ex.g1024 * (1.0 / 1024))), 0, 1023);
            // The two shifts by 3 divide by 64 together, so a gain entry of 64 passes U at its own
            // size. Negating first keeps the first shift symmetric about zero.
            const int64_t X = U < 0 ? -((-U * m_negGain[n]) >> 3) : (U * m_posGain[n]) >> 3;
            out[x] = int32_t(qlLimit(P + (X >> 3), INT32_MIN, INT32_MAX));
        }
    }
    return 0;
}

int32_t qlcJaggyProc::ProcessLines(int32_t first, int32_t last)
{
    qlcImgProc* apc = LastInput(kKindYApcGain);
    qlcImgProc* mix = LastInput(kKindRamen2YMix);
    qlcImgProc* base = LastInput(kKindJaggy_DC_BASW_OG);
    qlcImgProc* swy = LastInput(kKindJaggy_SWY_USE_Det_2);
    qlcImgProc* rate = LastInput(kKindJaggy_SWY_OG_Rate_APC);
    qlcImgProc* area = LastInput(kKindJaggy_OG_USE_Det);
    if (!apc || !mix || !base || !swy || !rate || !area)
        return QL_RAW_MISSING;
    if (!AreaFits(0, 0))
        return QL_RAW_BAD_SETTING;
    const qlEC223ExtraParams& p = m_params;
    if (!m_baseTone) {
        if (!qlAllocTable(m_baseTone, kJaggyToneEntries))
            return QL_RAW_NO_MEMORY;
        for (int32_t a = 0; a < kJaggyToneEntries; ++a)
            m_baseTone[a] = uint16_t(qlBaseTone(p.jagBaseCurve, a));
    }
    if (!m_detailTone) {
        if (!qlAllocTable(m_detailTone, kJaggyToneEntries))
            return QL_RAW_NO_MEMORY;
        for (int32_t i = 0; i < kJaggyToneEntries; ++i)
            m_detailTone[i] = int32_t(std::min<int64_t>(qlSevenSegmentTone(p.jagDetailCurve, i), 8191));
    }
    // A nonzero first body word develops without the two tone curves.
    const bool bypass = p.bodyWord0 != 0;
    // The low-pass colour c is at 8 times the scale of f, so c >> 1 and 4 * f meet at the same
    // table entry: c = 8000 and f = 1000 both read entry 4000. In a flat area full and low
    // therefore cancel.
    auto index = [](int64_t v) { return qlLimit(v, 0, kJaggyToneEntries - 1); };
    auto baseOf = [&](int32_t c) { return bypass ? int64_t(c >> 3) : int64_t(m_baseTone[index(c >> 1)]); };
    auto lowOf = [&](int32_t c) { return bypass ? int64_t(c >> 3) : int64_t(m_detailTone[index(c >> 1)]); };
    auto fullOf = [&](int32_t f) { return bypass ? int64_t(f) : int64_t(m_detailTone[index(4 * int64_t(f))]); };
    const int64_t w0 = p.jagBaseWeights[0], w1 = p.jagBaseWeights[1], w2 = p.jagBaseWeights[2];
    for (int32_t o = first; o <= last; ++o) {
        const int32_t* A = LineOf(apc, o, 1);
        const int32_t* f[3] = {LineOf(mix, o, 4), LineOf(mix, o, 5), LineOf(mix, o, 6)};
        const int32_t* c[3] = {LineOf(base, o, 0), LineOf(base, o, 1), LineOf(base, o, 2)};
        const int32_t* q = LineOf(swy, o, 1);
        const int32_t* r = LineOf(rate, o, 0);
        const int32_t* w = LineOf(area, o, 0);
        int32_t* out = GetLineData(o, 0);
        if (!A || !f[0] || !f[1] || !f[2] || !c[0] || !c[1] || !c[2] || !q || !r || !w || !out)
            return QL_RAW_MISSING;
        for (int32_t x = L(); x <= R(); ++x) {
            const int64_t baseY = (baseOf(c[0][x]) * w0 + baseOf(c[1][x]) * w1 + baseOf(c[2][x]) * w2) >> 8;
            const int64_t low = (307 * lowOf(c[0][x]) + 604 * lowOf(c[1][x]) + 113 * lowOf(c[2][x]) + 512) / 1024;
            const int64_t full = (307 * fullOf(f[0][x]) + 604 * fullOf(f[1][x]) + 113 * fullOf(f[2][x]) + 512) / 1024;
            const int64_t d = full - low + (A[x] >> 3);
            // q moves the detail from d towards r, and w then moves the result from d towards e.
            // With baseY = 1000, d = 40, r = 8 and q = 64, e is 24; w = 128 gives 8 * 1024 = 8192,
            // and w = 0 gives 8 * 1040 = 8320.
            const int64_t e = (int64_t(q[x]) * r[x] + d * (128 - q[x])) / 128;
            const int64_t y = 8 * (((baseY + d) * (128 - w[x]) + (baseY + e) * w[x]) / 128);
            out[x] = int32_t(qlLimit(y, INT32_MIN, INT32_MAX));
        }
    }
    return 0;
}

}  // namespace ec223
