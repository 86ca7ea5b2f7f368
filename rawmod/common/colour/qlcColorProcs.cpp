/*
 * Runs a chain of passes over a range of lines, in place on the stage's own three planes, whose
 * meaning changes on the way: luminance and two differences, then R, G and B, then differences
 * again in planes 1 and 2. LoadInputs fills the planes from earlier stages and must come first,
 * since each later pass reads what the one before it left there. The tone and chroma gain tables
 * are built from table words on first use and then kept, while the folded tone lookup also follows
 * the exposure. A nonzero status from a pass ends the chain at once, with the planes left as that
 * pass had them.
 */
#include "colour/qlcColorProcs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "colour/qlChromaShapeLines.h"
#include "colour/qlColourLines.h"
#include "colour/qlCurveSegmentOf.h"
#include "colour/qlHorizontalLowPass.h"
#include "colour/qlToneLookupLine.h"
#include "qlRawModStatus.h"

namespace {

constexpr int32_t kMatrixKind = 14;
constexpr int32_t kSuppressionKind = 13;
constexpr int32_t kChromaNoiseKind = 53;
constexpr int32_t kTintedEffect = 4;

// Both low-pass filters leave the same four columns at each edge of the area, which keep the
// input.
constexpr int32_t kHorLpfMargin = 4;

// Byte offsets of the colour processing words of the module table.
enum : int {
    kFilterSelector = 8,
    kToneLowerBound = 4380,
    kColorStyle0 = 4570, kColorStyleBytes = 16,
    kOffsetR = 4826, kOffsetG = 4828, kOffsetB = 4830,
    kTintedOffsetR = 4832, kTintedOffsetG = 4834, kTintedOffsetB = 4836,
    kTintedHue18 = 4838, kTintedHue19 = 4840, kTintedHue16 = 4842, kTintedHue17 = 4844
};

// The nine segments of the tone curve: where their six words lie and where each one starts.
// A start of kBoundary* is four times the boundary word at that byte offset.
struct ToneSegment {
    int words;
    int startWord;   // byte offset of the boundary word, or 0 for the fixed start below
    int32_t start;
};
// Six words take 12 bytes, so the runs lie end to end except where a boundary word sits between
// them: 4382 + 12 = 4394 is a boundary, and the next run begins at 4396. That boundary starts the
// third segment, not the second, which starts at the fixed value 0.
constexpr ToneSegment kToneSegments[9] = {
    {4382, kToneLowerBound, 0}, {4396, 0, 0}, {4408, 4394, 0}, {4420, 0, 1008}, {4432, 0, 1920},
    {4444, 0, 3312}, {4458, 4456, 0}, {4472, 4470, 0}, {4486, 4484, 0},
};

struct StyleRecord {
    int16_t w[8];
};

// Records lie 16 bytes apart, so record 15 begins at 4570 + 240 = 4810 and its last word at 4824,
// just before the offset words at 4826. The record must be 0 to 15; callers turn away the -1 of
// ColorStyleRecord first.
StyleRecord styleRecord(const qlcRawInfo* raw, int32_t record)
{
    StyleRecord r{};
    for (int i = 0; i < 8; ++i)
        r.w[i] = qlTableWordAt(raw, kColorStyle0 + record * kColorStyleBytes + 2 * i);
    return r;
}

}  // namespace

qlcColorProcs::qlcColorProcs(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 1, layout, sampleSize, 3)
{
    m_kind = kKind;
}

// Effects 1 to 5 have records of their own, 11 to 15, and ignore the saturation. Effects 6 and 100
// go by the saturation: -1 to -5 give records 1 to 5, and 1 to 5 give 6 to 10, so -3 gives 3 and
// +3 gives 8. Record 0 is the neutral case of both settings.
int32_t qlcColorProcs::ColorStyleRecord(int32_t effect, int32_t saturation)
{
    if (effect == 0)
        return 0;
    if (effect >= 1 && effect <= 5)
        return 10 + effect;
    if (effect != 6 && effect != 100)
        return -1;
    if (saturation == 0)
        return 0;
    if (saturation >= -5 && saturation <= -1)
        return -saturation;
    if (saturation >= 1 && saturation <= 5)
        return 5 + saturation;
    return -1;
}

int32_t qlcColorProcs::ProcessLines(int32_t first, int32_t last)
{
    const bool bypass = qlBodyOf(m_raw).skip != 0;
    if (const int32_t s = LoadInputs(first, last))
        return s;
    if (const int32_t s = YccToRgb(first, last))
        return s;
    if (const int32_t s = SubtractOffsets(first, last))
        return s;
    // The tone curve works on R, G and B, so it has to sit between the two conversions. Under the
    // bypass both conversions and the offsets still run, and only the curve, the chroma gain and
    // the hue mixing are left out.
    if (!bypass)
        if (const int32_t s = ApplyToneCurve(first, last))
            return s;
    if (const int32_t s = RgbToChroma(first, last))
        return s;
    if (bypass)
        return 0;
    if (const int32_t s = ApplyChromaGain(first, last))
        return s;
    return HueCrossMix(first, last);
}

int32_t qlcColorProcs::LoadInputs(int32_t first, int32_t last)
{
    const qlcDevelopParams block = qlBodyOf(m_raw);
    qlcImgProc* matrix = qlLastInputOfKind(*this, kMatrixKind);
    // With noise reduction off the differences come straight from the suppression stage, otherwise
    // from the chroma noise stage. A graph without the stage that the setting calls for is
    // refused, not served from the other one.
    qlcImgProc* chroma = qlLastInputOfKind(*this, block.noiseReduction == 0 ? kSuppressionKind : kChromaNoiseKind);
    if (!matrix || !chroma)
        return QL_RAW_BAD_SETTING;
    // The reduced path takes the samples unfiltered and never reads the filter selector.
    if (qlReducedPath(m_raw)) {
        CopyPlane(first, last, matrix->Plane(0), Plane(0));
        CopyPlane(first, last, chroma->Plane(0), Plane(1));
        return CopyPlane(first, last, chroma->Plane(1), Plane(2));
    }
    const bool nine = qlTableWordAt(m_raw, kFilterSelector) == 0;
    const auto filter = [&](qlcImgData* from, qlcImgData* to) {
        return nine ? HorLpf9(first, last, from, to) : HorLpf7(first, last, from, to);
    };
    if (const int32_t s = filter(matrix->Plane(0), Plane(0)))
        return s;
    if (const int32_t s = filter(chroma->Plane(0), Plane(1)))
        return s;
    return filter(chroma->Plane(1), Plane(2));
}

int32_t qlcColorProcs::CopyPlane(int32_t first, int32_t last, qlcImgData* source, qlcImgData* destination)
{
    if (!source || !destination)
        return QL_RAW_MISSING;
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* s = source->GetLineData(l);
        int32_t* d = destination->GetLineData(l);
        if (!s || !d)
            return QL_RAW_MISSING;
        for (int32_t x = m_layout.left; x <= m_layout.right; ++x)
            d[x] = s[x];
    }
    return 0;
}

int32_t qlcColorProcs::HorLpf7(int32_t first, int32_t last, qlcImgData* source, qlcImgData* destination)
{
    return LowPassPlane(first, last, source, destination, kQlHorLpf7);
}

int32_t qlcColorProcs::HorLpf9(int32_t first, int32_t last, qlcImgData* source, qlcImgData* destination)
{
    return LowPassPlane(first, last, source, destination, kQlHorLpf9);
}

int32_t qlcColorProcs::LowPassPlane(int32_t first, int32_t last, qlcImgData* source, qlcImgData* destination,
                                    const qlHorLpfTaps& filter)
{
    if (!source || !destination)
        return QL_RAW_MISSING;
    const int32_t left = m_layout.left, right = m_layout.right;
    // With left 0 and right 99 the filter writes columns 4 to 95, and columns 0 to 3 and 96 to 99
    // are copied. An area of eight columns or fewer has no inner column, so from exceeds to and
    // the whole line is copied.
    const int32_t from = left + kHorLpfMargin, to = right - kHorLpfMargin;
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* s = source->GetLineData(l);
        int32_t* d = destination->GetLineData(l);
        if (!s || !d)
            return QL_RAW_MISSING;
        // Only the margins keep the input; the filter writes every column between them.
        if (from > to) {
            std::copy(s + left, s + right + 1, d + left);
            continue;
        }
        std::copy(s + left, s + from, d + left);
        std::copy(s + to + 1, s + right + 1, d + to + 1);
        qlHorizontalLowPass(s, d, from, to, filter);
    }
    return 0;
}

int32_t qlcColorProcs::YccToRgb(int32_t first, int32_t last)
{
    return ForEachLine(first, last, qlYccToRgbLine);
}

int32_t qlcColorProcs::SubtractOffsets(int32_t first, int32_t last)
{
    const bool tinted = qlBodyOf(m_raw).effect == kTintedEffect;
    // The table words count in steps of four sample units: a word of 16 takes 64 off the samples'
    // scale. The tinted effect reads its own three words in place of the usual ones.
    const int32_t oR = 4 * qlTableWordAt(m_raw, tinted ? kTintedOffsetR : kOffsetR);
    const int32_t oG = 4 * qlTableWordAt(m_raw, tinted ? kTintedOffsetG : kOffsetG);
    const int32_t oB = 4 * qlTableWordAt(m_raw, tinted ? kTintedOffsetB : kOffsetB);
    return ForEachLine(first, last, [&](int32_t* p0, int32_t* p1, int32_t* p2, int32_t left, int32_t right) {
        qlSubtractOffsetsLine(p0, p1, p2, left, right, {oR, oG, oB});
    });
}

int32_t qlcColorProcs::MakeToneTable()
{
    m_toneFolded.reset();  // folded from the curve this replaces
    if (!qlAllocTable(m_tone, kToneEntries))
        return QL_RAW_NO_MEMORY;
    int32_t starts[9];
    for (int k = 0; k < 9; ++k)
        starts[k] = kToneSegments[k].startWord ? 4 * qlTableWordAt(m_raw, kToneSegments[k].startWord)
                                               : kToneSegments[k].start;
    const int32_t lowest = starts[0];
    int32_t* table = m_tone.get();
    // Entry i stands for the input i - 512, so the table covers -512 to 16895. Inputs below the
    // first start are raised to it, which gives them all the same value and keeps dd from going
    // negative in the first segment.
    for (int32_t i = 0; i < kToneEntries; ++i) {
        const int32_t a = std::max(i - 512, lowest);
        const int k = qlCurveSegmentOf(a, starts);
        const int at = kToneSegments[k].words;
        const int32_t e = qlTableWordAt(m_raw, at), g = qlTableWordAt(m_raw, at + 2), f = qlTableWordAt(m_raw, at + 4),
                      h = qlTableWordAt(m_raw, at + 6), d = qlTableWordAt(m_raw, at + 8),
                      c = qlTableWordAt(m_raw, at + 10);
        const double q = h == 1 ? 1.0 / 16384.0 : 1.0 / 32768.0;
        const double dd = a - starts[k];
        // Within a segment the curve is a quadratic in the distance from its start. With f = 0, g
        // = 64 and a distance of 100 it gives 100; c = 1 shifts that to 25, d = 1 to 12, and an e
        // of 3 adds 96, so the entry is 108. The shifts come before the offset, which is therefore
        // never scaled by them.
        int32_t v = qlTruncate((f * dd) * dd * q + (dd * g) * (1.0 / 64.0));
        if (c == 1)
            v >>= 2;
        if (d >= 1 && d <= 3)
            v >>= d;
        // The offset of a damaged table can carry a clamped curve value past 32 bits.
        int32_t entry = qlTruncate(double(v) + 32.0 * e);
        // A negative input may not turn into a positive output, whatever the offset adds.
        if (a < 0 && entry > 0)
            entry = 0;
        table[i] = entry;
    }
    return 0;
}

int32_t qlcColorProcs::ApplyToneCurve(int32_t first, int32_t last)
{
    if (!m_tone)
        if (const int32_t s = MakeToneTable())
            return s;
    const int32_t p = qlBodyOf(m_raw).exposure;
    if (!qlBrightnessInRange(p))
        return QL_RAW_BAD_SETTING;
    double e, cap;
    // The gain doubles over 32 exposure steps and the cap grows with it: exposure 0 gives a gain
    // of 1 and a cap of 1023 * 8 = 8184. At 32 the formula would give 2047 * 8 = 16376, so the
    // fixed pair joins it without a jump and holds for larger values.
    if (p >= 32) {
        e = 2.0;
        cap = 16376.0;
    } else {
        e = std::pow(2.0, p * 0.03125);
        cap = (e * 1024.0 - 1.0) * 8.0;
    }
    const qlToneRoad road{m_tone.get(), kToneEntries, e, cap};
    // The road is folded once for the develop's brightness and every sample looked up.
    if (!m_toneFolded || m_foldedExposure != p) {
        if (!qlAllocTable(m_toneFolded, kToneLookupCount))
            return QL_RAW_NO_MEMORY;
        qlFoldToneRoad(road, kToneLookupLow, kToneLookupCount, m_toneFolded.get());
        m_foldedExposure = p;
    }
    const qlToneLookup lookup{&road, m_toneFolded.get(), kToneLookupLow, kToneLookupCount};
    return ForEachLine(first, last, [&](int32_t* p0, int32_t* p1, int32_t* p2, int32_t left, int32_t right) {
        qlToneLookupLine(lookup, p0, left, right);
        qlToneLookupLine(lookup, p1, left, right);
        qlToneLookupLine(lookup, p2, left, right);
    });
}

int32_t qlcColorProcs::RgbToChroma(int32_t first, int32_t last)
{
    const qlcDevelopParams block = qlBodyOf(m_raw);
    // The settings are looked up before skip is considered, so an unknown style is refused under
    // the bypass too.
    const int32_t record = ColorStyleRecord(block.effect, block.colour);
    if (record < 0)
        return QL_RAW_BAD_SETTING;
    const int32_t k = block.skip == 1 ? 8 : 8 + styleRecord(m_raw, record).w[7];
    return ForEachLine(first, last, [&](int32_t* p0, int32_t* p1, int32_t* p2, int32_t left, int32_t right) {
        qlRgbToChromaLine(p0, p1, p2, left, right, k);
    });
}

int32_t qlcColorProcs::MakeChromaGainTable()
{
    if (!qlAllocTable(m_chromaGain, kChromaGainEntries))
        return QL_RAW_NO_MEMORY;
    const qlcDevelopParams block = qlBodyOf(m_raw);
    const int32_t record = ColorStyleRecord(block.effect, block.colour);
    if (record < 0)
        return QL_RAW_BAD_SETTING;
    const StyleRecord r = styleRecord(m_raw, record);
    const int32_t w0 = r.w[0], w3 = r.w[3], w4 = r.w[4], w5 = r.w[5];
    // The gain curve is flat at w0, then falls or rises along two lines that meet at the knee (w3,
    // w4), then follows a third line from w5 on. Slope words count in sixteenths with the sign
    // turned. For w0 = 64, w1 = 16, w3 = 100 and w4 = 32, slope1 is -1, intercept1 is 132 and m0
    // is 68: entries 0 to 68 hold 64, entry 69 holds 63 and entry 100 holds 32.
    const double slope1 = r.w[1] * -0.0625;
    const double intercept1 = w4 - slope1 * w3;
    // A first ramp without slope never meets the flat part, so the flat gain holds up to the knee.
    const int32_t m0 = slope1 != 0.0 ? qlTruncate((w0 - intercept1) / slope1) : w3;
    const double slope2 = r.w[2] * -0.0625;
    const double intercept2 = w4 - w3 * slope2;
    const double slope3 = r.w[6] * 0.015625 + slope2;
    // The third line is anchored to the truncated value of the second line at w5, so the curve
    // changes slope there without a step.
    const double intercept3 = qlTruncate(w5 * slope2 + intercept2) - w5 * slope3;
    // The loops below write up to and including these points, and 255 is the last entry of the
    // table. Negative points need no test, because each later run starts at 0 or above; where the
    // points are out of order, a later run overwrites an earlier one.
    if (m0 > 255 || w3 > 255 || w5 > 255)
        return QL_RAW_BAD_SETTING;
    int32_t* t = m_chromaGain.get();
    for (int32_t i = 0; i <= m0; ++i)
        t[i] = w0;
    for (int32_t i = std::max(0, m0 + 1); i <= w3; ++i)
        t[i] = qlTruncate(i * slope1 + intercept1);
    for (int32_t i = std::max(0, w3 + 1); i <= w5; ++i)
        t[i] = qlTruncate(i * slope2 + intercept2);
    for (int32_t i = std::max(0, w5 + 1); i < kChromaGainEntries; ++i)
        t[i] = qlTruncate(i * slope3 + intercept3);
    return 0;
}

int32_t qlcColorProcs::ApplyChromaGain(int32_t first, int32_t last)
{
    if (!m_chromaGain)
        if (const int32_t s = MakeChromaGainTable())
            return s;
    return ForEachLine(first, last, [&](int32_t*, int32_t* p1, int32_t* p2, int32_t left, int32_t right) {
        qlChromaGainLineApply({m_chromaGain.get(), kChromaGainEntries, p1, p2}, left, right);
    });
}

int32_t qlcColorProcs::HueCrossMix(int32_t first, int32_t last)
{
    const bool tinted = qlBodyOf(m_raw).effect == kTintedEffect;
    // The tinted words lie in the table in the order 18, 19, 16, 17, so they are picked by name
    // and not by counting up from the first offset.
    const int32_t w16 = tinted ? qlTableWordAt(m_raw, kTintedHue16) : qlAwbWord(m_raw, 16);
    const int32_t w17 = tinted ? qlTableWordAt(m_raw, kTintedHue17) : qlAwbWord(m_raw, 17);
    const int32_t w18 = tinted ? qlTableWordAt(m_raw, kTintedHue18) : qlAwbWord(m_raw, 18);
    const int32_t w19 = tinted ? qlTableWordAt(m_raw, kTintedHue19) : qlAwbWord(m_raw, 19);
    return ForEachLine(first, last, [&](int32_t*, int32_t* p1, int32_t* p2, int32_t left, int32_t right) {
        qlHueMixLineApply({w16, w17, w18, w19, p1, p2}, left, right);
    });
}
