/*
 * Turns red, green and blue into a curve-shaped luminance, with a linear luminance and a linear
 * red beside it. On the full-size path PreMix first puts the green for the mixing into plane 0 and
 * the pre-mix luminance into plane 1. MixLuminance then reads that green and hands over the same
 * line as the place for the mixed luminance, so PreMix must come first and a line must not be
 * mixed twice without it. The mix table is made on the first run from the curve set of the
 * settings.
 */
#include "colour/qlcRamen2YMixProcs.h"

#include <algorithm>
#include <cmath>

#include "colour/qlLuminanceMixLine.h"
#include "qlRawModStatus.h"

namespace {

constexpr int32_t kHorFilterKind = 3;
constexpr int32_t kAFilterKind = 33;
constexpr int32_t kDemosaicKind = 2;
constexpr int32_t kReducedFrontKind = 46;
constexpr int32_t kTintedEffect = 4;
constexpr int32_t kConvertedColourSpace = 2;

enum : int {
    kDetailGain = 60, kDetailReduction = 62,
    kOffsetR = 4846, kOffsetB = 4848, kOffsetG = 4850,
    kTintedOffsetR = 4860, kTintedOffsetB = 4862, kTintedOffsetG = 4864,
    kTintedWeightR = 5284, kTintedWeightG = 5286, kTintedWeightB = 5288
};

// Mix-curve set slots by colour effect 0 ... 5, and for effects 6 and 100 by sub-setting -5 ... 5.
constexpr int32_t kEffectSets[6] = {3100, 3980, 4060, 4140, 4220, 4300};
// The slots lie 80 bytes apart, which leaves room for the 38 words a set uses. Sub-setting 0
// shares slot 3100 with effect 0.
constexpr int32_t kSubSettingSets[11] = {3500, 3420, 3340, 3260, 3180, 3100, 3580, 3660, 3740, 3820, 3900};

}  // namespace

qlcRamen2YMixProcs::qlcRamen2YMixProcs(const char* name, qlcImgLayout layout, int32_t sampleSize, int32_t option)
    : qlcImgProc(name, 1, layout, sampleSize, 4), m_option(option)
{
    m_kind = kKind;
}

int32_t qlcRamen2YMixProcs::MixCurveSetOffset(int32_t effect, int32_t subSetting)
{
    if (effect >= 0 && effect <= 5)
        return kEffectSets[effect];
    // Adding 5 moves -5 ... 5 to the indexes 0 ... 10: sub-setting -2 reads index 3, the slot at
    // 3260. Effects 0 to 5 ignore the sub-setting.
    if ((effect == 6 || effect == 100) && subSetting >= -5 && subSetting <= 5)
        return kSubSettingSets[subSetting + 5];
    return -1;
}

int32_t qlcRamen2YMixProcs::ProcessLines(int32_t first, int32_t last)
{
    // The reduced path takes its green from the input, so PreMix is left out and plane 1 is not
    // written.
    if (!qlReducedPath(m_raw))
        if (const int32_t s = PreMix(first, last))
            return s;
    return MixLuminance(first, last);
}

int32_t qlcRamen2YMixProcs::PreMix(int32_t first, int32_t last)
{
    qlcImgProc* h = qlLastInputOfKind(*this, kHorFilterKind);
    qlcImgProc* a = qlLastInputOfKind(*this, kAFilterKind);
    if (!h || !a)
        return QL_RAW_BAD_SETTING;
    // The unsigned 16-bit cast keeps both factors in 0 ... 65535, so a word with its top bit set
    // does not count as negative.
    const int32_t kA = uint16_t(qlTableWordAt(m_raw, kDetailGain));
    const int32_t kB = uint16_t(qlTableWordAt(m_raw, kDetailReduction));
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* hl = h->GetLineData(l, 0);
        const int32_t* al = a->GetLineData(l, 0);
        int32_t* mixed = GetLineData(l, 0);
        int32_t* pre = GetLineData(l, 1);
        if (!hl || !al || !mixed || !pre)
            return QL_RAW_MISSING;
        qlPreMixLuminanceLine({kA, kB, hl, al, pre, mixed}, m_layout.left, m_layout.right);
    }
    return 0;
}

int32_t qlcRamen2YMixProcs::MixCurveSet(const qlcDevelopParams& block) const
{
    return MixCurveSetOffset(block.effect, block.luminance);
}

int32_t qlcRamen2YMixProcs::MixCurveWord(int32_t set, int word) const
{
    return qlTableWordAt(m_raw, set + 2 * word);
}

int32_t qlcRamen2YMixProcs::MakeMixTable()
{
    if (!qlAllocTable(m_mix, kMixEntries))
        return QL_RAW_NO_MEMORY;
    const qlcDevelopParams block = qlBodyOf(m_raw);
    // The set is looked up before the option is tested, so settings without a curve are refused
    // even where the table would be the identity.
    const int32_t set = MixCurveSet(block);
    if (set < 0)
        return QL_RAW_BAD_SETTING;
    uint16_t* t = m_mix.get();
    if (m_option != 0) {
        for (int32_t i = 0; i < kMixEntries; ++i)
            t[i] = uint16_t(i);
        return 0;
    }
    const auto word = [&](int w) { return MixCurveWord(set, w); };
    // Segment k: its start and the first of its five words {h, a1, a2, g, e}.
    const int32_t starts[7] = {0, 4 * word(0), 1008, 1920, 3312, 4 * word(26), 4 * word(32)};
    // Words 0, 26 and 32 hold movable borders in steps of 4 codes, which is why the groups of five
    // leave them out.
    const int32_t wordsAt[7] = {1, 6, 11, 16, 21, 27, 33};
    const int32_t ends[6] = {4 * word(0), 1008, 1920, 3312, 4 * word(26), 4 * word(32)};
    for (int32_t i = 0; i < kMixEntries; ++i) {
        // The first border above i decides, and a code past the last border stays in segment 6.
        // With word 0 at 250, code 1500 is past 1000 and 1008 but below 1920, so it uses segment 2
        // with x = 492.
        int k = 6;
        for (int s = 0; s < 6; ++s)
            if (i < ends[s]) {
                k = s;
                break;
            }
        const int32_t h = word(wordsAt[k]), a1 = word(wordsAt[k] + 1), a2 = word(wordsAt[k] + 2),
                      g = word(wordsAt[k] + 3), e = word(wordsAt[k] + 4);
        const double x = i - starts[k];
        // Wide enough for the offset added to a clamped curve value of a damaged table.
        int64_t v = qlTruncate(a2 * x * x * (1.0 / 32768.0) + x * a1 * (1.0 / 64.0));
        // Both shifts can apply, and they act before the base is added: h = 10, a1 = 64, a2 = 0, g
        // = 1, e = 1 at x = 100 gives 100, then 25, 12 and finally 332.
        if (e == 1)
            v >>= 2;
        if (g >= 1 && g <= 3)
            v >>= g;
        v += 32 * int64_t(h);
        t[i] = uint16_t(std::clamp<int64_t>(v, 0, kMixEntries - 1));
    }
    return 0;
}

void qlcRamen2YMixProcs::RebalanceWeights(int32_t& wR, int32_t& wG, int32_t& wB)
{
    const double s = double(wR) + wG + wB;
    const double r = wR * 0.758700705027931, g = wG * 1.22347130992706, b = wB * 1.01782798504501;
    const double sum = r + g + b;
    // Weights whose scaled sum is zero are left alone, as the next step would divide by zero.
    if (sum == 0.0)
        return;
    const double k = s / sum;
    wR = qlTruncate(r * k + 0.5);
    wG = qlTruncate(g * k + 0.5);
    wB = qlTruncate(b * k + 0.5);
    // Rounding can lose a unit, which green takes up to keep the old sum: 307, 604, 113 become
    // 219, 696, 108, one short of 1024, and green ends at 697.
    if (s - (wR + wG + wB) > 0)
        wG = qlTruncate(s - (wR + wG + wB) + wG);
}

int32_t qlcRamen2YMixProcs::MixLuminance(int32_t first, int32_t last)
{
    if (!m_mix)
        if (const int32_t s = MakeMixTable())
            return s;
    const qlcDevelopParams block = qlBodyOf(m_raw);
    if (!qlBrightnessInRange(block.exposure))
        return QL_RAW_BAD_SETTING;
    const double f = qlBrightnessUpToTwo(block.exposure);
    const bool tinted = block.effect == kTintedEffect;
    const int32_t oR = qlTableWordAt(m_raw, tinted ? kTintedOffsetR : kOffsetR) >> 1;
    const int32_t oB = qlTableWordAt(m_raw, tinted ? kTintedOffsetB : kOffsetB) >> 1;
    const int32_t oG = qlTableWordAt(m_raw, tinted ? kTintedOffsetG : kOffsetG) >> 1;
    int32_t wR = tinted ? qlTableWordAt(m_raw, kTintedWeightR) : qlAwbWord(m_raw, 23);
    int32_t wG = tinted ? qlTableWordAt(m_raw, kTintedWeightG) : qlAwbWord(m_raw, 24);
    int32_t wB = tinted ? qlTableWordAt(m_raw, kTintedWeightB) : qlAwbWord(m_raw, 25);
    if (block.matrixOption == kConvertedColourSpace)
        RebalanceWeights(wR, wG, wB);

    const bool reduced = qlReducedPath(m_raw);
    qlcImgProc* colour = qlLastInputOfKind(*this, reduced ? kReducedFrontKind : kDemosaicKind);
    if (!colour)
        return QL_RAW_MISSING;
    const int redPlane = reduced ? 0 : 5, bluePlane = reduced ? 3 : 6;
    const uint16_t* table = m_mix.get();
    const int32_t L = m_layout.left, R = m_layout.right;
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* rin = colour->GetLineData(l, redPlane);
        const int32_t* bin = colour->GetLineData(l, bluePlane);
        // On the full-size path gin and mixed are the same line, so the kernel has to read the
        // green of a column before it writes there.
        const int32_t* gin = reduced ? colour->GetLineData(l, 4) : GetLineData(l, 0);
        int32_t* mixed = GetLineData(l, 0);
        int32_t* linear = GetLineData(l, 2);
        int32_t* red = GetLineData(l, 3);
        if (!rin || !bin || !gin || !mixed || !linear || !red)
            return QL_RAW_MISSING;
        // With skip set the kernel gets a null table in place of the curve, although the table has
        // been built by then.
        const qlLuminanceMixLine line{f,   oR,      oB,     oG,     wR,     wG,    wB,
                                      reduced, block.skip == 0 ? table : nullptr, kMixEntries,
                                      rin, bin,     gin,    mixed,  linear, red};
        qlMixLuminanceLine(line, L, R);
    }
    return 0;
}
