/*
 * Makes the luminance in two separate passes over a range of lines. PreMix adds weighted detail to
 * a filtered line, and MixLuminance builds luminance from the colour samples after black level,
 * exposure and mix curve. Colour effect 4 swaps the black levels and weights for words of the
 * develop table, and matrix option 2 then corrects whichever weights were chosen.
 */
#include "qlP04YMixProcs.h"

#include <algorithm>
#include <cmath>

#include "qlP04DevelopTables.h"
#include "qlRawModStatus.h"

namespace p04 {

namespace {

constexpr int32_t kDemosaicKind = 2, kReducedFrontKind = 46, kHorFilterKind = 3, kAFilterKind = 33;
constexpr int32_t kLuminanceOnlyEffect = 4;
constexpr uint32_t kDetailGain = 60, kDetailReduction = 62;
constexpr uint32_t kBlack = 4190, kBlackEffect4 = 4204, kWeightsEffect4 = 4436;
constexpr int32_t kLast = qlcRamen2YMixProcs::kMixEntries - 1;
constexpr double kWeightFactors[3] = {0.758700705027931, 1.22347130992706, 1.01782798504501};

}  // namespace

qlP04YMixProcs::qlP04YMixProcs(const char* name, qlcImgLayout layout, int32_t sampleSize, int32_t identity,
                               int32_t outputMode)
    : compact::qlCompactYMixProcs(name, layout, sampleSize, identity), m_outputMode(outputMode)
{
}

int32_t qlP04YMixProcs::PreMix(int32_t first, int32_t last)
{
    qlcImgProc* h = qlLastInputOfKind(*this, kHorFilterKind);
    qlcImgProc* f = qlLastInputOfKind(*this, kAFilterKind);
    if (!h || !f)
        return QL_RAW_BAD_SETTING;
    // Both gains are unsigned eighths. With h = 1000, f = 80, gain 4 and reduction 2, out1 is 1000
    // + 40 = 1040 and out0 is 1040 - 20 = 1020.
    const int64_t c = uint16_t(qlDevelopWord(m_raw, kDetailGain)), d = uint16_t(qlDevelopWord(m_raw, kDetailReduction));
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* hl = h->GetLineData(l, 0);
        const int32_t* fl = f->GetLineData(l, 0);
        int32_t* out0 = GetLineData(l, 0);
        int32_t* out1 = GetLineData(l, 1);
        if (!hl || !fl || !out0 || !out1)
            return QL_RAW_MISSING;
        for (int32_t x = m_layout.left; x <= m_layout.right; ++x) {
            const int64_t withDetail = hl[x] + c * fl[x] / 8;
            out1[x] = int32_t(withDetail);
            out0[x] = int32_t(std::clamp<int64_t>(withDetail - d * fl[x] / 8, -65535, 65534));
        }
    }
    return 0;
}

void qlP04YMixProcs::CorrectWeights(int32_t& wR, int32_t& wG, int32_t& wB)
{
    // The factors shift the balance between the colours, and f scales the result back to the old
    // sum. Weights 300, 600, 124 become 214, 691, 119, again 1024 in all.
    const double a = kWeightFactors[0] * wR, b = kWeightFactors[1] * wG, c = kWeightFactors[2] * wB;
    const int32_t sum = wR + wG + wB;
    const double f = sum / (a + b + c);
    wR = int32_t(a * f + 0.5);
    wG = int32_t(b * f + 0.5);
    wB = int32_t(c * f + 0.5);
    // What rounding takes from the sum goes to green.
    if (const int32_t rest = sum - (wR + wG + wB); rest > 0)
        wG += rest;
}

int32_t qlP04YMixProcs::MixLuminance(int32_t first, int32_t last)
{
    if (!MixTable())
        if (const int32_t s = MakeMixTable())
            return s;
    const qlcDevelopParams block = qlBodyOf(m_raw);
    const int32_t e = block.exposure;
    if (e < -64 || e > 64)
        return QL_RAW_BAD_SETTING;
    // Exposure counts in 1/32 stops: -32 halves the samples, 16 gives 1.41, and everything from 32
    // to 64 gives the same factor of 2.
    const double t = e >= 32 ? 2.0 : std::exp2(e / 32.0);
    const bool effect4 = block.effect == kLuminanceOnlyEffect;
    const uint32_t black = effect4 ? kBlackEffect4 : kBlack;
    // The words stand in the order red, blue, green, and are halved because the samples are halved
    // before the subtraction.
    const int32_t oR = qlDevelopWord(m_raw, black) >> 1, oB = qlDevelopWord(m_raw, black + 2) >> 1,
                  oG = qlDevelopWord(m_raw, black + 4) >> 1;
    int32_t wR = effect4 ? qlDevelopWord(m_raw, kWeightsEffect4) : qlAwbWord(m_raw, 23);
    int32_t wG = effect4 ? qlDevelopWord(m_raw, kWeightsEffect4 + 2) : qlAwbWord(m_raw, 24);
    int32_t wB = effect4 ? qlDevelopWord(m_raw, kWeightsEffect4 + 4) : qlAwbWord(m_raw, 25);
    if (block.matrixOption == 2)
        CorrectWeights(wR, wG, wB);

    const bool reduced = qlReducedPath(m_raw);
    qlcImgProc* colour = FindInput(reduced ? kReducedFrontKind : kDemosaicKind);
    if (!colour)
        return QL_RAW_MISSING;
    // A nonzero skip passes no curve to Mixed, although the table has been made by then.
    const uint16_t* table = block.skip == 0 ? MixTable() : nullptr;
    const auto raised = [t](int32_t v) { return int32_t(v * t); };
    for (int32_t l = first; l <= last; ++l) {
        MixLines m;
        if (!LinesAt(*colour, reduced, l, m))
            return QL_RAW_MISSING;
        for (int32_t x = m_layout.left; x <= m_layout.right; ++x) {
            const int32_t r = raised(m.red[x] / 2 - oR), b = raised(m.blue[x] / 2 - oB);
            // Green of the full path arrives at four times the scale of red and blue, hence 8 in
            // place of 2.
            const int32_t g = raised((reduced ? m.green[x] / 2 : m.green[x] / 8) - oG);
            const bool end = x == m_layout.left || x == m_layout.right;
            // The weights add up to 64, so both forms give an eighth of the weighted mean but
            // round differently: r = 15, b = 7, g = 7 gives 600 / 512 = 1 in the first and last
            // columns and 19 >> 6 = 0 between them.
            const int32_t y = end ? (19 * r + 7 * b + 38 * g) / 512
                                  : (19 * (r >> 3) + 7 * (b >> 3) + 38 * (g >> 3)) >> 6;
            m.out2[x] = std::clamp(y, 0, 1023);
            m.out3[x] = std::clamp(r, 0, kLast);
            const int32_t rM = Mixed(table, r), gM = Mixed(table, g), bM = Mixed(table, b);
            // Both branches scale by 1/32, but this one drops low bits at each step and leaves the
            // last 8 bits zero. With 8000 in all colours and weights 300, 600, 124 it gives 999 <<
            // 8 = 255744, the other 256000.
            if (m_outputMode == 1)
                m.out0[x] = ((((gM >> 5) * wG) >> 6) + (((rM >> 5) * wR) >> 6) + (((bM >> 5) * wB) >> 6)) >> 2 << 8;
            else
                m.out0[x] = int32_t((int64_t(gM) * wG + int64_t(rM) * wR + int64_t(bM) * wB) / 32);
        }
    }
    return 0;
}

}  // namespace p04
