/*
 * Computes the final luminance plane in up to three passes over the same lines. AddDetail reads
 * the mixed luminance and the sharpening detail and writes plane 0; ApplyToneTable and
 * ReduceByChroma then rewrite that plane in place, so the order matters and each pass may run only
 * once per line. The gain and tone tables are built on first use and kept in the object, which
 * ties them to the settings of the first image lines processed. When the develop's skip is set,
 * only the first pass runs and it merely scales the mixed luminance.
 */
#include "qlP02TarnLuminance.h"

#include <algorithm>
#include <cstring>

#include "qlP02TarnAccess.h"
#include "qlRawModStatus.h"

namespace p02 {

namespace {

enum : int32_t { kMixKind = 70, kColourKind = 66, kNearKind = 67, kBandKind = 68, kVerticalKind = 69, kReducedKind = 47 };
// Byte offsets: in the aperture set, then in the tuning, then in the develop information.
enum : int32_t { kGainRecord = 100, kUndershootGroup = 110, kUndershootStep = 112 };
// A tone record is 32 words; of the seven words of a chroma record ReduceByChroma reads the first
// six.
enum : int32_t { kToneRecords = 410, kToneRecordBytes = 64, kChromaRecords = 940, kChromaRecordBytes = 14 };
enum : size_t { kPlateauWordA = 2694, kPlateauWordB = 2696 };
// Also the last index of the tone table, so a luminance clamped to 0 ... kTop can index it
// directly.
constexpr int32_t kTop = 8191;

// Gives 0 when the record is too short for the word: offset 2694 needs at least 2696 bytes.
int16_t infoWord(const qlcRawInfo* raw, size_t offset)
{
    int16_t v = 0;
    if (raw && raw->record.size() >= offset + 2)
        std::memcpy(&v, raw->record.data() + offset, sizeof v);
    return v;
}

// The undershoot factor of group G and step l (1024 = whole): 0, or 96 for a pair outside the
// table.
int32_t undershootOf(uint16_t group, uint16_t step, int32_t* u)
{
    // Groups from 2 upward share the last row, and -1 marks a refused pair. Group 0 with step 2
    // gives 256, a quarter; group 1 with step 3 gives 576.
    static constexpr int32_t kFactors[3][4] = {{0, 128, 256, -1}, {64, 192, 320, 576}, {512, 640, 768, -1}};
    const int32_t v = step < 4 ? kFactors[group < 2 ? group : 2][step] : -1;
    if (v < 0)
        return QL_RAW_BAD_SETTING;
    *u = v;
    return 0;
}

// The count is taken modulo 32, since a shift by a negative count or by 32 and more is undefined
// in C++. A count of -1 becomes 31.
int32_t shiftedLeft(int32_t v, int32_t count)
{
    return int32_t(uint32_t(v) << (uint32_t(count) & 31));
}

int32_t shiftedRight(int32_t v, int32_t count)
{
    return v >> (uint32_t(count) & 31);
}

}  // namespace

qlcYMainProcsTarn::qlcYMainProcsTarn(const char* name, qlcImgLayout layout, int32_t sampleSize, int32_t option)
    : qlcImgProc(name, 1, layout, sampleSize, 1), m_option(int16_t(option))
{
    m_kind = kKind;
}

// Tone bending expects the 13-bit values AddDetail leaves, and the chroma reduction works on the
// bent luminance.
int32_t qlcYMainProcsTarn::ProcessLines(int32_t first, int32_t last)
{
    if (const int32_t s = AddDetail(first, last))
        return s;
    if (qlBodyOf(m_raw).skip != 0)
        return 0;
    if (const int32_t s = ApplyToneTable(first, last))
        return s;
    return ReduceByChroma(first, last);
}

// The table holds 16 times a trapezoid over brightness: a rise from 0, a plateau of height m, a
// fall that reaches 0 at entry n, and 0 from there on. On failure the table is released, because
// AddDetail takes any allocated table as complete.
int32_t qlcYMainProcsTarn::MakeApcGainTable()
{
    if (!qlAllocTable(m_gain, kGainEntries))
        return QL_RAW_NO_MEMORY;
    int32_t set = 0;
    if (const int32_t s = qlApertureSet(m_raw, &set)) {
        m_gain.reset();  // not kept for the next lines
        return s;
    }
    const int32_t b = qlTarnWord(m_raw, set + kGainRecord);
    const int32_t rise = qlTarnWord(m_raw, set + kGainRecord + 2), fall = qlTarnWord(m_raw, set + kGainRecord + 4),
                  end = qlTarnWord(m_raw, set + kGainRecord + 6);
    static constexpr double kRise[4] = {0, 4, 2, 1};
    static constexpr double kFall[4] = {0, -1, -0.5, -0.25};
    static constexpr int32_t kEnd[8] = {1024, 800, 832, 864, 896, 928, 960, 992};
    if (rise < 0 || rise > 3 || fall < 0 || fall > 3 || end < 0 || end > 7) {
        m_gain.reset();
        return QL_RAW_BAD_SETTING;
    }
    // The plateau is lowered by the file's two words.
    const int32_t m = b - (infoWord(m_raw, kPlateauWordB) + infoWord(m_raw, kPlateauWordA) - 128) / 2;
    const double f = kRise[rise], h = kFall[fall];
    const int32_t n = kEnd[end];
    // Entry where the rise meets the plateau; without a rise the plateau starts at entry 0.
    const int32_t k1 = f != 0 ? int32_t(m / f) : 0;
    // Chosen so that the falling line i * h + o is 0 at n. With m = 64, h = -0.5 and n = 1024, o
    // is 512, the fall starts at k2 = 896, and entry 960 holds 32 * 16 = 512, half the plateau's
    // 1024.
    const double o = -(h * n);
    const int32_t k2 = h != 0 ? int32_t((m - o) / h) : 1023;
    for (int32_t i = 0; i < kGainEntries; ++i) {
        const double v = i < k1 ? i * f * 16 : i < k2 ? m * 16.0 : i < n ? (i * h + o) * 16 : 0;
        m_gain[size_t(i)] = uint16_t(int32_t(v));
    }
    return 0;
}

// All settings and inputs are checked before the first line, even when skip is set and the detail
// goes unused.
int32_t qlcYMainProcsTarn::AddDetail(int32_t first, int32_t last)
{
    if (!m_gain)
        if (const int32_t s = MakeApcGainTable())
            return s;
    int32_t set = 0;
    if (const int32_t s = qlApertureSet(m_raw, &set))
        return s;
    int32_t u = 0;
    if (const int32_t s = undershootOf(uint16_t(qlTarnWord(m_raw, set + kUndershootGroup)),
                                       uint16_t(qlTarnWord(m_raw, set + kUndershootStep)), &u))
        return s;
    const bool reduced = qlReducedPath(m_raw);
    qlcImgProc* mix = qlLastInputOfKind(*this, kMixKind);
    // Needed here only for the check below; ReduceByChroma looks the stage up again to read it.
    qlcImgProc* colour = qlLastInputOfKind(*this, kColourKind);
    qlcImgProc* detail[3] = {qlLastInputOfKind(*this, reduced ? kReducedKind : kNearKind),
                             reduced ? nullptr : qlLastInputOfKind(*this, kBandKind),
                             reduced ? nullptr : qlLastInputOfKind(*this, kVerticalKind)};
    if (!mix || !colour || !detail[0] || (!reduced && (!detail[1] || !detail[2])))
        return QL_RAW_BAD_SETTING;
    const bool plain = qlBodyOf(m_raw).skip != 0;
    const int32_t L = m_layout.left, R = m_layout.right;
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* Y = mix->GetLineData(l, 0);
        int32_t* out = GetLineData(l, 0);
        if (!Y || !out)
            return QL_RAW_MISSING;
        if (plain) {
            for (int32_t x = L; x <= R; ++x)
                out[x] = std::clamp(Y[x] / 8, 0, kTop);
            continue;
        }
        const int32_t* d[4] = {detail[0]->GetLineData(l, 0), reduced ? nullptr : detail[0]->GetLineData(l, 1),
                               reduced ? nullptr : detail[1]->GetLineData(l, 0),
                               reduced ? nullptr : detail[2]->GetLineData(l, 0)};
        if (!d[0] || (!reduced && (!d[1] || !d[2] || !d[3])))
            return QL_RAW_MISSING;
        for (int32_t x = L; x <= R; ++x) {
            // The reduced path has a single detail plane; the full path sums four planes from
            // three stages.
            const int32_t D = reduced ? d[0][x] / 4 : d[0][x] + d[1][x] + d[2][x] + d[3][x];
            const bool edge = x <= L + 1 || x >= R - 1;
            // Brightness index from a 1-2-2-2-1 average. The weights sum to 8, so dividing by 512
            // matches the plain Y / 64: a flat 6400 gives 100 either way. The two outermost
            // columns on each side lack a neighbour and use the sample alone.
            const int32_t idx =
                edge ? Y[x] / 64 : (Y[x - 2] + 2 * Y[x - 1] + 2 * Y[x] + 2 * Y[x + 1] + Y[x + 2]) / 512;
            int32_t S = int32_t(m_gain[size_t(std::clamp(idx, 0, kGainEntries - 1))]) * D / 128;
            // Only negative detail is weakened: S = -80 with u = 256 becomes -20. The product is
            // formed in 64 bits so that it cannot overflow.
            if (S < 0)
                S = int32_t(int64_t(S) * u / 1024);
            out[x] = std::clamp((Y[x] + S) / 8, 0, kTop);
        }
    }
    return 0;
}

// Entries are computed from one 32-word record: word 0 and word 26 are the outer breaks in units
// of four entries, and six groups of five words describe the segments between and beyond them. The
// tone setting is checked even when the identity is wanted.
int32_t qlcYMainProcsTarn::MakeToneTable()
{
    if (!qlAllocTable(m_tone, kToneEntries))
        return QL_RAW_NO_MEMORY;
    int32_t record = 0;
    if (const int32_t s = qlTarnSetOffset(qlBodyOf(m_raw), kToneSetting, kToneRecords, kToneRecordBytes, &record)) {
        m_tone.reset();  // not kept for the next lines
        return s;
    }
    if (m_option != 0) {
        for (int32_t i = 0; i < kToneEntries; ++i)
            m_tone[size_t(i)] = uint16_t(i);
        return 0;
    }
    int32_t p[32];
    for (int k = 0; k < 32; ++k)
        p[k] = qlTarnWord(m_raw, record + 2 * k);
    for (int32_t i = 0; i < kToneEntries; ++i) {
        // The segment's first word (of f, h, g, s2, s1) and its origin.
        int first, origin;
        // The first test that holds wins, so a first break beyond 1008 extends segment one over
        // the fixed limits that follow.
        if (i < 4 * p[0])
            first = 1, origin = 0;
        else if (i <= 1007)
            first = 6, origin = 4 * p[0];
        else if (i <= 1919)
            first = 11, origin = 1008;
        else if (i <= 3311)
            first = 16, origin = 1920;
        else if (i < 4 * p[26])
            first = 21, origin = 3312;
        else
            first = 27, origin = 4 * p[26];
        const int32_t f = p[first], h = p[first + 1], g = p[first + 2], s2 = p[first + 3], s1 = p[first + 4];
        const int32_t d = i - origin;
        // A parabola from the segment's origin. With g = 0, h = 64, d = 100, s1 = 0, s2 = 0 and f
        // = 10 it gives 6400 >> 6 = 100, plus 320, so 420; s1 = 1 would shift by 8 and give 25 +
        // 320 = 345.
        int32_t v = g * d * d / 512 + h * d;
        v >>= s1 == 1 ? 8 : 6;
        if (s2 >= 1 && s2 <= 3)
            v >>= s2;
        v += 32 * f;
        m_tone[size_t(i)] = uint16_t(std::clamp(v, 0, kTop));
    }
    return 0;
}

int32_t qlcYMainProcsTarn::ApplyToneTable(int32_t first, int32_t last)
{
    if (!m_tone)
        if (const int32_t s = MakeToneTable())
            return s;
    for (int32_t l = first; l <= last; ++l) {
        int32_t* y = GetLineData(l, 0);
        for (int32_t x = m_layout.left; x <= m_layout.right; ++x)
            y[x] = m_tone[size_t(std::clamp(y[x], 0, kTop))];
    }
    return 0;
}

// Lowers y in proportion to how far Cr and Cb exceed the threshold T; values at or below T change
// nothing.
int32_t qlcYMainProcsTarn::ReduceByChroma(int32_t first, int32_t last)
{
    int32_t record = 0;
    if (const int32_t s = qlTarnSetOffset(qlBodyOf(m_raw), kToneSetting, kChromaRecords, kChromaRecordBytes, &record))
        return s;
    uint16_t r[6];
    for (int k = 0; k < 6; ++k)
        r[k] = uint16_t(qlTarnWord(m_raw, record + 2 * k));
    // Shift counts wrap as the 32-bit shifts do.
    const int32_t T = shiftedLeft(32, r[5] - 1);
    // Two zero words switch the term off; otherwise even r[0] = 0 leaves a base of 32. For example
    // r[0] = 4 and r[1] = 2 give 64 >> 1 = 32.
    const int32_t A = r[0] == 0 && r[1] == 0 ? 0 : shiftedRight(8 * r[0] + 32, 3 - r[1]);
    int32_t B = r[2] == 0 && r[3] == 0 ? 0 : shiftedRight(8 * r[2] + 32, 3 - r[3]);
    // A negative B turns the Cr term round, so strong Cr raises the luminance.
    if (r[4] == 1)
        B = -B;
    qlcImgProc* colour = qlLastInputOfKind(*this, kColourKind);
    if (!colour)
        return QL_RAW_BAD_SETTING;
    // Left until after the lookups, so a bad setting or a missing colour input is reported with
    // any option.
    if (m_option != 0)
        return 0;
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* cr = colour->GetLineData(l, 1);
        const int32_t* cb = colour->GetLineData(l, 2);
        int32_t* y = GetLineData(l, 0);
        if (!cr || !cb || !y)
            return QL_RAW_MISSING;
        for (int32_t x = m_layout.left; x <= m_layout.right; ++x) {
            // B belongs to Cr and A to Cb, and 32 stands for a factor of one: with T = 32, B = 32,
            // Cr = 232 and Cb below T, y falls by 200.
            const int32_t v = y[x] - (cr[x] > T ? (cr[x] - T) * B : 0) / 32 - (cb[x] > T ? (cb[x] - T) * A : 0) / 32;
            y[x] = std::max(v, 0);
        }
    }
    return 0;
}

}  // namespace p02
