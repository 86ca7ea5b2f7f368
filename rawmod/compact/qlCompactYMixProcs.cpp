/*
 * Mixes red, green and blue into one luminance after taking off black levels and applying a table.
 * MixLuminance makes the table if there is none, picks black levels and weights by colour effect,
 * and has LinesAt gather the lines from the demosaic or the reduced front stage. Plane 0 receives
 * the luminance, plane 2 a weighted index and plane 3 the clipped red.
 */
#include "qlCompactYMixProcs.h"

#include <algorithm>

#include "qlCompactDevelopTables.h"
#include "qlRawModStatus.h"

namespace compact {

namespace {

constexpr int32_t kDemosaicKind = 2, kReducedFrontKind = 46;
constexpr int32_t kLuminanceOnlyEffect = 4;
constexpr int32_t kFirstCurve = 3018, kCurveBytes = 80;
constexpr uint32_t kBlack = 4190, kBlackEffect4 = 4204, kWeightsEffect4 = 4436;
constexpr int32_t kLast = qlcRamen2YMixProcs::kMixEntries - 1;

}  // namespace

int32_t qlCompactYMixProcs::CameraMixCurveSet(int32_t effect, int32_t subSetting)
{
    int32_t j = -1;
    if (effect == 0)
        j = 1;
    else if (effect >= 1 && effect <= 5)
        j = 2 + effect;
    else if ((effect == 6 || effect == 100) && subSetting >= -1 && subSetting <= 1)
        j = 1 + subSetting;
    // Effect 0 and the custom effect's level 0 share record 1, at 3018 + 80 = 3098; effect 3 takes
    // record 5, at 3418.
    return j < 0 ? -1 : kFirstCurve + kCurveBytes * j;
}

int32_t qlCompactYMixProcs::MixCurveSet(const qlcDevelopParams& block) const
{
    return CameraMixCurveSet(block.effect, block.luminance);
}

int32_t qlCompactYMixProcs::MixCurveWord(int32_t set, int word) const
{
    return qlActiveWord(m_raw, uint32_t(set + 2 * word));
}

bool qlCompactYMixProcs::LinesAt(qlcImgProc& colour, bool reduced, int32_t l, MixLines& lines)
{
    lines.red = colour.GetLineData(l, reduced ? 0 : 5);
    lines.blue = colour.GetLineData(l, reduced ? 3 : 6);
    // At full size green and out0 are the same line, so each pixel's green must be read before its
    // luminance is stored, and a line mixed twice would take luminance for green.
    lines.green = reduced ? colour.GetLineData(l, 4) : GetLineData(l, 0);
    lines.out0 = GetLineData(l, 0);
    lines.out2 = GetLineData(l, 2);
    lines.out3 = GetLineData(l, 3);
    return lines.red && lines.blue && lines.green && lines.out0 && lines.out2 && lines.out3;
}

int32_t qlCompactYMixProcs::Mixed(const uint16_t* table, int32_t v)
{
    const int32_t t = std::clamp(v, 0, kLast);
    return table ? int32_t(table[t]) : t;
}

int32_t qlCompactYMixProcs::MixLuminance(int32_t first, int32_t last)
{
    if (!MixTable())
        if (const int32_t s = MakeMixTable())
            return s;
    const qlcDevelopParams block = qlBodyOf(m_raw);
    const bool effect4 = block.effect == kLuminanceOnlyEffect;
    const uint32_t black = effect4 ? kBlackEffect4 : kBlack;
    const int32_t bl0 = qlActiveWord(m_raw, black) >> 1, bl1 = qlActiveWord(m_raw, black + 2) >> 1,
                  bl2 = qlActiveWord(m_raw, black + 4) >> 1;
    const int32_t w0 = effect4 ? qlActiveWord(m_raw, kWeightsEffect4) : qlAwbWord(m_raw, 23);
    const int32_t w1 = effect4 ? qlActiveWord(m_raw, kWeightsEffect4 + 2) : qlAwbWord(m_raw, 24);
    const int32_t w2 = effect4 ? qlActiveWord(m_raw, kWeightsEffect4 + 4) : qlAwbWord(m_raw, 25);

    const bool reduced = qlReducedPath(m_raw);
    qlcImgProc* colour = qlLastInputOfKind(*this, reduced ? kReducedFrontKind : kDemosaicKind);
    if (!colour)
        return QL_RAW_MISSING;
    // With skip set, Mixed gets no table and returns the clipped value itself.
    const uint16_t* table = block.skip == 0 ? MixTable() : nullptr;
    for (int32_t l = first; l <= last; ++l) {
        MixLines m;
        if (!LinesAt(*colour, reduced, l, m))
            return QL_RAW_MISSING;
        for (int32_t x = m_layout.left; x <= m_layout.right; ++x) {
            const int32_t a = m.red[x] / 2 - bl0, b = m.blue[x] / 2 - bl1;
            // Full-size green is divided by 8, not 2, so 8000 there equals 2000 on the reduced
            // path.
            const int32_t c = (reduced ? m.green[x] / 2 : m.green[x] / 8) - bl2;
            // The weights add up to 64, so equal inputs come out divided by 8: three values of 800
            // give 100.
            m.out2[x] = std::clamp((19 * a + 7 * b + 38 * c) / 512, 0, 1023);
            m.out3[x] = std::clamp(a, 0, kLast);
            // Weight w1 belongs to green, w0 to red and w2 to blue. Weights adding up to 32 keep
            // the level; the 64-bit sum leaves room for the products.
            const int64_t sum =
                int64_t(Mixed(table, c)) * w1 + int64_t(Mixed(table, a)) * w0 + int64_t(Mixed(table, b)) * w2;
            m.out0[x] = int32_t(sum / 32);
        }
    }
    return 0;
}

}  // namespace compact
