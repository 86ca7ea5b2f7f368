/*
 * Converts three planes in place, from luminance and colour differences to RGB, through black
 * subtraction and a tone curve, and back to two chroma planes with a gain that depends on their
 * strength. The steps share one pixel loop over the layout's columns and read their tuning through
 * qlActiveWord. The tone and chroma gain tables are built on first use and then kept, so tuning
 * words changed later do not reach a table already made.
 */
#include "qlP03ColorProcs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "qlCompactDevelopTables.h"
#include "qlRawModStatus.h"

namespace p03 {

using compact::qlActiveWord;

namespace {

constexpr int32_t kLuminanceOnlyEffect = 4;
constexpr uint32_t kBlack = 0x104A, kBlackEffect4 = 0x1050;
constexpr uint32_t kToneClamp = 0xEC0;
constexpr uint32_t kToneSegments[9] = {0xEC2, 0xED0, 0xEDC, 0xEE8, 0xEF4, 0xF00, 0xF0E, 0xF1C, 0xF2A};
constexpr uint32_t kB1 = 0xECE, kB5 = 0xF0C, kB6 = 0xF1A, kB7 = 0xF28;

}  // namespace

// The pixel function gets references and writes in place. A missing plane stops the loop, and the
// lines before it stay converted.
template <class Pixel>
int32_t qlP03ColorProcs::eachPixel(int32_t first, int32_t last, Pixel pixel)
{
    for (int32_t l = first; l <= last; ++l) {
        int32_t* p0 = GetLineData(l, 0);
        int32_t* p1 = GetLineData(l, 1);
        int32_t* p2 = GetLineData(l, 2);
        if (!p0 || !p1 || !p2)
            return QL_RAW_MISSING;
        for (int32_t x = m_layout.left; x <= m_layout.right; ++x)
            pixel(p0[x], p1[x], p2[x]);
    }
    return 0;
}

// Records are 16 bytes apart: effect 3 gives 0xFFA + 32 = 0x101A, and step -1 of effect 6 gives
// 0xFCA. The result 0 means that no record fits, which callers must check.
uint32_t qlP03ColorProcs::ColourRecordOffset(int32_t effect, int32_t step)
{
    if (effect >= 0 && effect <= 5)
        return effect == 0 ? 0xFDA : 0xFFA + 16 * uint32_t(effect - 1);
    if ((effect == 6 || effect == 100) && step >= -1 && step <= 1)
        return 0xFDA + 16 * step;
    return 0;
}

int32_t qlP03ColorProcs::YccToRgb(int32_t first, int32_t last)
{
    // Y = 0.30 R + 0.59 G + 0.11 B on a scale of 1024.
    return eachPixel(first, last, [](int32_t& p0, int32_t& p1, int32_t& p2) {
        const int32_t y = p0, ry = p1, by = p2;
        p0 = y + ry;
        p2 = y + by;
        // Solves the luminance equation for G; 64-bit products keep it from overflowing. Y 1000
        // with differences 100 and -50 gives 578950 / 604 = 958.
        p1 = int32_t((604 * int64_t(y) - 307 * int64_t(ry) - 113 * int64_t(by)) / 604);
    });
}

int32_t qlP03ColorProcs::SubtractOffsets(int32_t first, int32_t last)
{
    const uint32_t at = qlBodyOf(m_raw).effect == kLuminanceOnlyEffect ? kBlackEffect4 : kBlack;
    const int32_t b0 = 4 * qlActiveWord(m_raw, at), b1 = 4 * qlActiveWord(m_raw, at + 2), b2 = 4 * qlActiveWord(m_raw, at + 4);
    return eachPixel(first, last, [&](int32_t& p0, int32_t& p1, int32_t& p2) {
        // The floor of -512 matches the bias of 512 with which the tone table is indexed.
        p0 = std::clamp(p0 - b0, -512, 8191);
        p1 = std::clamp(p1 - b1, -512, 8191);
        p2 = std::clamp(p2 - b2, -512, 8191);
    });
}

int32_t qlP03ColorProcs::MakeToneTable()
{
    if (!qlAllocTable(m_tone, kToneEntries))
        return QL_RAW_NO_MEMORY;
    const int32_t L4 = 4 * qlActiveWord(m_raw, kToneClamp);
    const int32_t b1 = 4 * qlActiveWord(m_raw, kB1), b5 = 4 * qlActiveWord(m_raw, kB5), b6 = 4 * qlActiveWord(m_raw, kB6),
                  b7 = 4 * qlActiveWord(m_raw, kB7);
    // Each segment starts where the one before ends.
    const int32_t limits[9] = {0, b1, 1008, 1920, 3312, b5, b6, b7, INT32_MAX};
    const int32_t bases[9] = {L4, 0, b1, 1008, 1920, 3312, b5, b6, b7};
    for (int32_t i = 0; i < kToneEntries; ++i) {
        const int32_t a = std::max(i - 512, L4);
        int k = 0;
        // Input 1500, with b1 not above it, stops at limit 1920: segment 3, measured from base
        // 1008, so x = 492.
        while (k < 8 && a >= limits[k])
            ++k;
        const uint32_t seg = kToneSegments[k];
        const int32_t e = qlActiveWord(m_raw, seg), g = qlActiveWord(m_raw, seg + 2), f = qlActiveWord(m_raw, seg + 4),
                      h = qlActiveWord(m_raw, seg + 6), d = qlActiveWord(m_raw, seg + 8), c = qlActiveWord(m_raw, seg + 10);
        const double x = a - bases[k];
        const double s = h == 1 ? 1.0 / 16384 : 1.0 / 32768;
        const double v = f * x * x * s + x * g / 64;
        const int shift = (d >= 1 && d <= 3 ? d : 0) + (c == 1 ? 2 : 0);
        // For x = 492, g = 64 and f = 0 the curve value is 492; d = 2 without the extra shift
        // makes it 123, and e = 3 lifts it to 219.
        const int32_t m = (int32_t(v) >> shift) + 32 * e;
        m_tone[size_t(i)] = a < 0 && m > 0 ? 0 : m;
    }
    return 0;
}

int32_t qlP03ColorProcs::ApplyToneCurve(int32_t first, int32_t last)
{
    if (!m_tone)
        if (const int32_t s = MakeToneTable())
            return s;
    const int32_t* t = m_tone.get();
    const auto tone = [t](int32_t v) { return t[std::clamp(v + 512, 0, kToneEntries - 1)]; };
    return eachPixel(first, last, [&](int32_t& p0, int32_t& p1, int32_t& p2) {
        p0 = tone(p0);
        p1 = tone(p1);
        p2 = tone(p2);
    });
}

int32_t qlP03ColorProcs::RgbToChroma(int32_t first, int32_t last)
{
    const qlcDevelopParams block = qlBodyOf(m_raw);
    const uint32_t record = ColourRecordOffset(block.effect, block.colour);
    if (record == 0)
        return QL_RAW_BAD_SETTING;
    const int64_t k = block.skip == 1 ? 8 : qlActiveWord(m_raw, record + 14) + 8;
    return eachPixel(first, last, [k](int32_t& r, int32_t& g, int32_t& b) {
        // The weights of each difference sum to zero, so equal r, g and b give no chroma. Both are
        // computed before g and b are overwritten; r keeps its value. k = 8 is the neutral scale,
        // 8 / 8192 = 1 / 1024.
        const int64_t cr = (512 * int64_t(r) - 429 * int64_t(g) - 83 * int64_t(b)) / 1024;
        const int64_t cb = (512 * int64_t(b) - 172 * int64_t(r) - 340 * int64_t(g)) * k / 8192;
        g = int32_t(std::clamp<int64_t>(cr, -4096, 4095));
        b = int32_t(std::clamp<int64_t>(cb, -4096, 4095));
    });
}

int32_t qlP03ColorProcs::MakeChromaGainTable()
{
    m_gain.reset();
    if (!qlAllocTable(m_gain, kChromaGainEntries))
        return QL_RAW_NO_MEMORY;
    const qlcDevelopParams block = qlBodyOf(m_raw);
    const uint32_t record = ColourRecordOffset(block.effect, block.colour);
    if (record == 0) {
        m_gain.reset();
        return QL_RAW_BAD_SETTING;
    }
    int32_t r[8];
    for (int i = 0; i < 8; ++i)
        r[i] = qlActiveWord(m_raw, record + 2 * uint32_t(i));
    const double s1 = -r[1] / 16.0, s2 = -r[2] / 16.0, s3 = r[6] / 64.0 + s2;
    const auto line1 = [&](int i) { return r[4] + s1 * (i - r[3]); };
    const auto line2 = [&](int i) { return r[4] + s2 * (i - r[3]); };
    // The index where line1 meets the constant gain r[0]. With r[0] = 64, r[1] = -32, r[3] = 40
    // and r[4] = 128 the slope is 2 and x0 = (64 - 48) / 2 = 8. A flat line1 has no such point,
    // and x0 stays 0.
    const int32_t x0 = s1 != 0 ? int32_t((r[0] - (r[4] - s1 * r[3])) / s1) : 0;
    const int32_t t5 = int32_t(line2(r[5]));
    const auto line3 = [&](int i) { return t5 + s3 * (i - r[5]); };
    if (x0 >= kChromaGainEntries || r[3] >= kChromaGainEntries || r[5] >= kChromaGainEntries) {
        // The table is dropped on failure, since a later call takes a non-null one as finished.
        m_gain.reset();
        return QL_RAW_BAD_SETTING;
    }
    int32_t* t = m_gain.get();
    for (int i = 0; i < kChromaGainEntries; ++i) {
        double v;
        if (i <= x0)
            v = r[0];
        else if (i <= r[3])
            v = line1(i);
        else if (i <= r[5])
            v = line2(i);
        else
            v = line3(i);
        t[i] = int32_t(v);
    }
    return 0;
}

int32_t qlP03ColorProcs::ApplyChromaGain(int32_t first, int32_t last)
{
    if (!m_gain)
        if (const int32_t s = MakeChromaGainTable())
            return s;
    const int32_t* t = m_gain.get();
    return eachPixel(first, last, [t](int32_t&, int32_t& p1, int32_t& p2) {
        // The larger magnitude picks one gain for both planes, which keeps their ratio up to
        // rounding. -640 and 320 read entry 20; a gain of 96 there gives -480 and 240, and 128
        // leaves them unchanged.
        const int32_t n = std::clamp(std::max(std::abs(p1), std::abs(p2)) / 32, 0, kChromaGainEntries - 1);
        p1 = int32_t(int64_t(p1) * t[n] / 128);
        p2 = int32_t(int64_t(p2) * t[n] / 128);
    });
}

}  // namespace p03
