/*
 * Turns the matrix's luminance and the suppressed chroma into toned RGB and back into luminance
 * and two scaled colour differences, working on this stage's own three planes. ProcessLines runs
 * the steps in a fixed order: load the planes, go to RGB through the tone table, return to chroma,
 * then scale the chroma by a gain table. Both tables are built from the file's tuning when first
 * needed and reused while held. A develop with skip set to 1 goes through both conversions but
 * uses neither table.
 */
#include "qlP02TarnColour.h"

#include <algorithm>
#include <cstdlib>

#include "qlP02TarnAccess.h"
#include "qlP02TarnColourLines.h"
#include "qlRawModStatus.h"

namespace p02 {

namespace {

constexpr int32_t kMatrixInputKind = 64, kChromaKind = 65;
// Byte offsets into the tuning. The blue factor is the eighth word of a 16-byte colour set, right
// behind the seven gain words: 884 + 14 = 898.
enum : int32_t {
    kLowPassChoice = 8,
    kToneSets = 602, kToneSetBytes = 90,
    kChromaGainSets = 884, kBlueFactors = 898, kColourSetBytes = 16
};
enum : int { kCrossing16 = 16, kCrossing17 = 17, kCrossing18 = 18, kCrossing19 = 19 };

// One segment of a tone set: its level and its linear and quadratic coefficients, the
// quadratic divisor's code, the extra shift and the quarter flag.
struct ToneSegment {
    int32_t base, c1, c2, q, s, f;
};

}  // namespace

qlcColorProcsTarn::qlcColorProcsTarn(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcColorProcs(name, layout, sampleSize)
{
    m_kind = kKind;
}

// Entry i stands for the input i - 512, so inputs below zero have entries too. Setting 0 reads the
// set at 602 + 90 = 692.
int32_t qlcColorProcsTarn::MakeToneTable()
{
    int32_t set = 0;
    if (const int32_t s = qlTarnSetOffset(qlBodyOf(m_raw), kToneSetting, kToneSets, kToneSetBytes, &set))
        return s;
    if (!qlAllocTable(m_tone, kToneEntries))
        return QL_RAW_NO_MEMORY;
    const auto w = [&](int32_t byte) { return int32_t(qlTarnWord(m_raw, set + byte)); };
    const auto segment = [&](int32_t at) { return ToneSegment{w(at), w(at + 2), w(at + 4), w(at + 6), w(at + 8), w(at + 10)}; };
    const int32_t t0 = 4 * w(0), t1 = 4 * w(14), t2 = 4 * w(76);
    // The last segment keeps its divisor code after its shifts.
    const ToneSegment last = {w(78), w(80), w(82), w(88), w(84), w(86)};
    for (int32_t i = 0; i < kToneEntries; ++i) {
        // Inputs below t0 take the value at t0, which keeps the distance d in the first segment
        // from going negative.
        const int32_t x = std::max(i - 512, t0);
        ToneSegment g;
        int32_t o;
        if (x < 0)
            g = segment(2), o = t0;
        else if (x < t1)
            g = segment(16), o = 0;
        else if (x <= 1007)
            g = segment(28), o = t1;
        else if (x <= 1919)
            g = segment(40), o = 1008;
        else if (x <= 3311)
            g = segment(52), o = 1920;
        else if (x < t2)
            g = segment(64), o = 3312;
        else
            g = last, o = t2;
        const int32_t d = x - o;
        // With base 10, c1 64, c2 1, q 1 and no shifts, d = 256 gives 65536 / 256 = 256, then (256
        // + 16384) / 64 = 260, and 260 + 320 = 580.
        const int32_t square = d * (g.c2 * d);
        const double qd = square / (g.q == 1 ? 256.0 : 512.0);
        int32_t v = int32_t((qd + double(g.c1) * d) / 64.0);
        if (g.f == 1)
            v >>= 2;
        if (g.s >= 1 && g.s <= 3)
            v >>= g.s;
        v += 32 * g.base;
        // A negative input may not come out positive, whatever the segment's level adds.
        if (x < 0 && v > 0)
            v = 0;
        m_tone[size_t(i)] = int16_t(v);
    }
    return 0;
}

// The curve is flat at p[0], falls or rises along two lines that meet at (p[3], p[4]), and takes a
// last slope from p[5] on.
int32_t qlcColorProcsTarn::MakeChromaGainTable()
{
    int32_t set = 0;
    if (const int32_t s = qlTarnSetOffset(qlBodyOf(m_raw), kColourSetting, kChromaGainSets, kColourSetBytes, &set))
        return s;
    int32_t p[7];
    for (int i = 0; i < 7; ++i)
        p[i] = qlTarnWord(m_raw, set + 2 * i);
    if (!qlAllocTable(m_chromaGain, kChromaGainEntries))
        return QL_RAW_NO_MEMORY;
    // A table that cannot be built is not kept for the next lines.
    if (p[1] == 0) {
        // ProcessLines takes any held table as finished, so a failure must leave none. A zero p[1]
        // would make h zero, the divisor of m.
        m_chromaGain.reset();
        return QL_RAW_BAD_SETTING;
    }
    const double h = p[1] * -0.0625;
    const double l = p[4] - h * p[3];
    // m is where the first line meets the flat level. With p[0] = 256, p[1] = 16, p[3] = 300 and
    // p[4] = 200, h is -1, l is 500 and m is 244.
    const int32_t m = int32_t((p[0] - l) / h);
    const double t = p[2] * -0.0625;
    const double u = p[4] - p[3] * t;
    const double v = p[6] / 64.0 + t;
    // w makes the last line start from the second line's truncated value at p[5], so the curve
    // does not jump there.
    const double w = int32_t(t * p[5] + u) - p[5] * v;
    if (m >= kChromaGainEntries || p[3] >= kChromaGainEntries || p[5] >= kChromaGainEntries) {
        m_chromaGain.reset();
        return QL_RAW_BAD_SETTING;
    }
    // Each range starts at its own lower bound: a later one overwrites where they overlap.
    const auto fill = [this](int32_t from, int32_t to, auto value) {
        qlFillTableRange(m_chromaGain.get(), kChromaGainEntries, from, to, value);
    };
    // The four ranges together reach every entry, even when their bounds are out of order.
    fill(0, m, [&](int32_t) { return p[0]; });
    fill(m + 1, p[3], [&](int32_t x) { return int32_t(x * h + l); });
    fill(p[3] + 1, p[5], [&](int32_t x) { return int32_t(x * t + u); });
    fill(p[5] + 1, kChromaGainEntries - 1, [&](int32_t x) { return int32_t(x * v + w); });
    return 0;
}

int32_t qlcColorProcsTarn::LoadPlanes(int32_t first, int32_t last, qlcImgProc& matrix, qlcImgProc& chroma)
{
    qlcImgData* from[3] = {matrix.Plane(0), chroma.Plane(0), chroma.Plane(1)};
    const bool reduced = qlReducedPath(m_raw);
    // A tuning word that cannot be read counts as 0 and so selects HorLpf9.
    const bool nine = qlTarnWord(m_raw, kLowPassChoice) == 0;
    for (int k = 0; k < 3; ++k) {
        const int32_t s = reduced ? CopyPlane(first, last, from[k], Plane(k))
                          : nine  ? HorLpf9(first, last, from[k], Plane(k))
                                  : HorLpf7(first, last, from[k], Plane(k));
        if (s)
            return s;
    }
    return 0;
}

int32_t qlcColorProcsTarn::ToChroma(int32_t first, int32_t last, bool neutral)
{
    int32_t set = 0;
    if (const int32_t s = qlTarnSetOffset(qlBodyOf(m_raw), kColourSetting, kBlueFactors, kColourSetBytes, &set))
        return s;
    // The setting is looked up before this choice, so a value outside -1 to 1 fails even a neutral
    // develop.
    const int32_t k = neutral ? 8 : qlTarnWord(m_raw, set) + 8;
    for (int32_t l = first; l <= last; ++l)
        qlTarnChromaLineApply({GetLineData(l, 0), GetLineData(l, 1), GetLineData(l, 2), k}, m_layout.left,
                              m_layout.right);
    return 0;
}

int32_t qlcColorProcsTarn::ProcessLines(int32_t first, int32_t last)
{
    qlcImgProc* matrix = qlLastInputOfKind(*this, kMatrixInputKind);
    qlcImgProc* chroma = qlLastInputOfKind(*this, kChromaKind);
    if (!matrix || !chroma)
        return QL_RAW_BAD_SETTING;
    if (const int32_t s = LoadPlanes(first, last, *matrix, *chroma))
        return s;
    const bool neutral = qlBodyOf(m_raw).skip == 1;
    if (!neutral && !m_tone)
        if (const int32_t s = MakeToneTable())
            return s;
    const int32_t* tone = neutral ? nullptr : m_tone.get();
    for (int32_t l = first; l <= last; ++l)
        qlTarnRgbLineApply({{GetLineData(l, 0), GetLineData(l, 1), GetLineData(l, 2)}, tone}, m_layout.left,
                           m_layout.right);
    if (const int32_t s = ToChroma(first, last, neutral))
        return s;
    if (neutral)
        return 0;
    // The gains belong to colour differences, which planes 1 and 2 hold again only after ToChroma.
    if (!m_chromaGain)
        if (const int32_t s = MakeChromaGainTable())
            return s;
    const int32_t a16 = qlAwbWord(m_raw, kCrossing16), a17 = qlAwbWord(m_raw, kCrossing17);
    const int32_t a18 = qlAwbWord(m_raw, kCrossing18), a19 = qlAwbWord(m_raw, kCrossing19);
    for (int32_t l = first; l <= last; ++l)
        qlTarnChromaGainLineApply({GetLineData(l, 1), GetLineData(l, 2), m_chromaGain.get(), a16, a17, a18, a19},
                                  m_layout.left, m_layout.right);
    return 0;
}

}  // namespace p02
