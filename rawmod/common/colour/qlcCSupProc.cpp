/*
 * Weakens the two colour differences line by line with factors looked up in five 1024-entry
 * tables. ProcessLines collects offsets, gains and knee words, has MakeTables fill the tables if
 * one is still absent, finds the input stages by kind and passes each line to
 * qlSuppressChromaLine. MakeTables gets the highlight and dark curves from GetCurveParams and the
 * three channel-ratio tables from MakeRampTable. The tables stay in m_tables for later calls, so
 * the knee words of the first complete build remain in force for the object.
 */
#include "colour/qlcCSupProc.h"

#include <algorithm>
#include <cmath>

#include "colour/qlCSupLine.h"
#include "module/qlcRawInfo.h"
#include "qlRawModProfile.h"
#include "qlRawModStatus.h"

namespace {

// Inputs are recognised by these kind numbers, so each must equal the m_kind of the stage it
// stands for.
constexpr int32_t kMatrixKind = 14;
constexpr int32_t kHokanVHKind = 36;
constexpr int32_t kHorFilterKind = 3;
constexpr int32_t kReducedFrontKind = 46;
constexpr int32_t kFactorOne = 127;

// Byte offsets of the chroma suppression block of the module table.
enum : int {
    kCurveType = 4500, kSlopeCode2 = 4502, kSlopeCode1 = 4504, kTableKneeCode = 4506, kTableKneeLevel = 4508,
    kKneeSwitch = 4510, kTableSecondBreak = 4512, kSlopeCode3 = 4514, kGroup1 = 4516, kGroupBytes = 12,
    kLevelOffsetR = 4560, kLevelOffsetG = 4562, kLevelOffsetB = 4564, kMinChannelSwitch = 4566
};

// Slopes of the highlight curve before and after the knee, in factor steps per table entry; a code
// with known false is refused.
struct SlopeCode {
    bool known;
    double slope1, slope2;
};
// Indexed by the slope code. Codes 3, 9 and 10 are gaps. Code 0 holds -0.0, which compares equal
// to 0.0, so MakeTables takes its zero-slope branch.
constexpr SlopeCode kSlopeCodes[] = {
    {true, -0.0, -0.0},       {true, -0.0625, -0.25},   {true, -0.03125, -0.125}, {false, 0, 0},
    {true, -0.125, -0.5},     {true, -0.1875, -0.75},   {true, -0.15625, -0.625}, {true, -0.09375, -0.375},
    {true, -0.25, -1.0},      {false, 0, 0},            {false, 0, 0},            {true, -0.21875, -0.875},
};
constexpr int kSlopeCodeCount = int(sizeof kSlopeCodes / sizeof kSlopeCodes[0]);

struct DarkCurve {
    double slope, intercept;
};
// Indexed by curve type. Type 1 gives 4 * i + 64: entry 0 is 64, entry 15 is 124, and entry 16
// would be 128, which a limit of 127 cuts. Type 0 is flat at the limit.
constexpr DarkCurve kDarkCurves[] = {{0.0, 128.0}, {4.0, 64.0}, {4.0, 0.0}, {8.0, 0.0}};

bool knownSlope(uint16_t code)
{
    // The bound is tested first because the code then indexes the array.
    return code < kSlopeCodeCount && kSlopeCodes[code].known;
}

}  // namespace

qlcCSupProc::qlcCSupProc(const char* name, qlcImgLayout layout) : qlcImgProc(name, 1, layout, 4, 3)
{
    m_kind = kKind;
}

// Turns the codes into three straight lines that join at the knee and at the second break. The
// output is written only on success; an unknown curve type or slope code returns before that.
int32_t qlcCSupProc::GetCurveParams(uint16_t curveType, uint16_t kneeCode, uint16_t kneeLevel, uint16_t slopeCode1,
                                    uint16_t slopeCode2, uint16_t secondBreak, uint16_t kneeSwitch,
                                    uint16_t slopeCode3, qlCSupCurveParams* out)
{
    if (curveType >= sizeof kDarkCurves / sizeof kDarkCurves[0] || !knownSlope(slopeCode1) || !knownSlope(slopeCode2))
        return QL_RAW_BAD_SETTING;
    qlCSupCurveParams c{};
    c.darkSlope = kDarkCurves[curveType].slope;
    c.darkIntercept = kDarkCurves[curveType].intercept;
    // The switch sets bit 512 with an OR, not a sum: kneeCode 10 gives 160, or 672 with the bit,
    // while kneeCode 40 gives 640 either way.
    c.kneePosition = uint16_t((kneeCode * 16) | (kneeSwitch != 1 ? 512 : 0));
    c.kneeLevel = kneeLevel;
    c.slope1 = kSlopeCodes[slopeCode1].slope1;
    // Each intercept makes its line pass through the knee. With the knee at 672, level 100 and
    // slopes -0.0625 and -0.25, the intercepts are 142 and 268.
    c.intercept1 = c.kneeLevel - c.kneePosition * c.slope1;
    c.slope2 = kSlopeCodes[slopeCode2].slope2;
    c.intercept2 = c.kneeLevel - c.kneePosition * c.slope2;
    c.secondBreak = secondBreak;
    // The third line starts from the truncated value, the integer the table holds at the break, so
    // the curve has no step there. Continuing the example, a break at 800 gives 68; slopeCode3 4
    // gives slope -0.5 and intercept 468.
    c.valueAtBreak = qlTruncate(secondBreak * c.slope2 + c.intercept2);
    c.slope3 = slopeCode3 * -0.125;
    c.intercept3 = c.valueAtBreak - secondBreak * c.slope3;
    *out = c;
    return 0;
}

// Fills one ratio table, which being 1 to 3 for slots 0 to 2. Breaks and slot number are checked
// before the allocation, so refused input leaves the slot as it was.
int32_t qlcCSupProc::MakeRampTable(int32_t which, int16_t firstBreak, int16_t level, int16_t slope1, int16_t slope2,
                                   int16_t secondBreak, int16_t slope3)
{
    const int32_t e = firstBreak, d = secondBreak;
    if (e > 1023 || d > 1023)
        return QL_RAW_BAD_SETTING;
    if (which < 1 || which > 3)
        return QL_RAW_BAD_SETTING;
    // The level is held in eighths and a slope word counts 1/64 factor per entry. The 16-bit casts
    // turn a negative word into a large positive one.
    const int32_t g = uint16_t(8 * level), a1 = uint16_t(4 * slope1), a2 = uint16_t(4 * slope2),
                  a3 = uint16_t(4 * slope3);
    qlTable<int32_t>& table = m_tables[which - 1];
    if (!qlAllocTable(table, kEntries))
        return QL_RAW_NO_MEMORY;
    int32_t* t = table.get();
    const int32_t one = FactorLimit();
    for (int32_t i = 0; i < kEntries; ++i) {
        int32_t entry;
        if (i <= e) {
            // Below the first break i - e is negative, so the factor rises towards entry 0 and
            // needs only the upper clamp. Level 100, slope word 16 and break 300 give (800 + 128)
            // / 8 = 116 at entry 236.
            entry = std::min((g - (i - e) * a1 / 32) / 8, one);
        } else if (i <= d) {
            entry = std::max((g - (i - e) * a2 / 32) / 8, 0);
        } else {
            // Value at the second break, still in eighths, so the last ramp continues from it
            // without losing the fraction.
            const int32_t vd = g - (d - e) * a2 / 32;
            entry = std::max((vd - (i - d) * a3 / 32) / 8, 0);
        }
        t[i] = entry;
    }
    return 0;
}

// Fills the tables from the module's words and the three given knee words. Ratio tables that
// already exist are kept, while the highlight and dark tables are written anew.
int32_t qlcCSupProc::MakeTables(uint16_t kneeCode, uint16_t kneeLevel, uint16_t secondBreak)
{
    qlCSupCurveParams c;
    if (const int32_t s = GetCurveParams(uint16_t(qlTableWordAt(m_raw, kCurveType)), kneeCode, kneeLevel,
                                         uint16_t(qlTableWordAt(m_raw, kSlopeCode1)),
                                         uint16_t(qlTableWordAt(m_raw, kSlopeCode2)), secondBreak,
                                         uint16_t(qlTableWordAt(m_raw, kKneeSwitch)),
                                         uint16_t(qlTableWordAt(m_raw, kSlopeCode3)), &c))
        return s;
    for (int group = 1; group <= 3; ++group) {
        if (m_tables[group - 1])
            continue;
        // A group is six 16-bit words, stored as second break, first break, slope 3, slope 2,
        // slope 1, level; the call puts them in MakeRampTable's order.
        const int at = kGroup1 + (group - 1) * kGroupBytes;
        if (const int32_t s = MakeRampTable(group, qlTableWordAt(m_raw, at + 2), qlTableWordAt(m_raw, at + 10),
                                            qlTableWordAt(m_raw, at + 8), qlTableWordAt(m_raw, at + 6),
                                            qlTableWordAt(m_raw, at), qlTableWordAt(m_raw, at + 4)))
            return s;
    }
    // Last entry where the first line is still at 128 or above: intercept 142 and slope -0.0625
    // give 224. A zero slope has no crossing and would divide by zero.
    const int32_t m0 = c.slope1 != 0.0 ? qlTruncate((128.0 - c.intercept1) / c.slope1) : 0;
    if (!qlAllocTable(m_tables[Dark], kEntries) || !qlAllocTable(m_tables[Highlight], kEntries))
        return QL_RAW_NO_MEMORY;
    const int32_t p = c.kneePosition, br = c.secondBreak;
    // These three end the loops below, so a value over 1023 would write past the table.
    if (m0 > 1023 || p > 1023 || br > 1023)
        return QL_RAW_BAD_SETTING;
    int32_t* dark = m_tables[Dark].get();
    int32_t* high = m_tables[Highlight].get();
    const int32_t one = FactorLimit();
    for (int32_t i = 0; i < kEntries; ++i)
        dark[i] = std::min(qlTruncate(i * c.darkSlope + c.darkIntercept), one);
    for (int32_t i = 0; i <= m0; ++i)
        high[i] = one;
    // m0 is negative when the line is already well under 128 at entry 0, hence the start at no
    // less than 0.
    for (int32_t i = std::max(0, m0 + 1); i <= p; ++i)
        high[i] = std::min(qlTruncate(i * c.slope1 + c.intercept1), one);
    for (int32_t i = p + 1; i <= br; ++i)
        high[i] = std::max(qlTruncate(i * c.slope2 + c.intercept2), 0);
    // The runs are written in rising order, so if the breaks are not ascending a later run
    // overwrites part of an earlier one.
    for (int32_t i = br + 1; i < kEntries; ++i)
        high[i] = std::max(qlTruncate(i * c.slope3 + c.intercept3), 0);
    return 0;
}

int32_t qlcCSupProc::FactorLimit() const
{
    return qlSwitchesOf(m_raw).chromaFactorsReach128 ? 128 : kFactorOne;
}

int32_t qlcCSupProc::MinChannelLevel(int32_t* out, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f,
                                     int32_t g)
{
    // Multiplies as unsigned so that a product over 32 bits wraps instead of being undefined, then
    // reads it as signed before dividing. 1000 * 1024 * 32 / 32768 gives 1000; a product of 2^31
    // gives -65536.
    const auto level = [g](int32_t v, int32_t k) { return int32_t(int64_t(int32_t(uint32_t(v) * uint32_t(k) * uint32_t(g))) / 32768); };
    *out = std::min({level(a, d), level(b, e), level(c, f)});
    return 0;
}

int32_t qlcCSupProc::ProcessLines(int32_t first, int32_t last)
{
    const bool reduced = qlReducedPath(m_raw);
    const int32_t oR = uint16_t(64 * qlTableWordAt(m_raw, kLevelOffsetR));
    const int32_t oG = uint16_t(64 * qlTableWordAt(m_raw, kLevelOffsetG));
    const int32_t oB = uint16_t(64 * qlTableWordAt(m_raw, kLevelOffsetB));
    // A word of 0 gives a channel gain of 1024, and a word of 16 gives 1536.
    const int32_t kR = 1024 + 32 * qlAwbWord(m_raw, 26);
    const int32_t kG = 1024 + 32 * qlAwbWord(m_raw, 27);
    const int32_t kB = 1024 + 32 * qlAwbWord(m_raw, 28);
    const qlRawModCodec* codec = qlCodecOf(*m_raw->context.profile, m_raw->info.codecId);
    // Without a codec entry the knee comes from the white-balance words, as it does for codecs
    // that leave the switch off.
    const bool tableKnee = codec && codec->switches.chromaKneeFromTable;
    const uint16_t a = uint16_t(tableKnee ? qlTableWordAt(m_raw, kTableKneeCode) : qlAwbWord(m_raw, 20));
    const uint16_t b = uint16_t(tableKnee ? qlTableWordAt(m_raw, kTableKneeLevel) : qlAwbWord(m_raw, 21));
    const uint16_t c = uint16_t(tableKnee ? qlTableWordAt(m_raw, kTableSecondBreak) : qlAwbWord(m_raw, 22));
    const bool minChannel = qlTableWordAt(m_raw, kMinChannelSwitch) != 0;
    const bool rawGreen = qlSwitchesOf(m_raw).chromaLevelFromRawGreen;

    const qlcDevelopParams block = qlBodyOf(m_raw);
    // Gains by the sign of each difference; they stay at 128 only for skip 1, other values read
    // the picture's words.
    int32_t posRed = 128, negRed = 128, posBlue = 128, negBlue = 128;
    if (block.skip != 1) {
        posRed = qlAwbWord(m_raw, 13);
        negRed = qlAwbWord(m_raw, 15);
        posBlue = qlAwbWord(m_raw, 12);
        negBlue = qlAwbWord(m_raw, 14);
    }
    if (!qlBrightnessInRange(block.exposure))
        return QL_RAW_BAD_SETTING;
    const double e = qlBrightnessUpToTwo(block.exposure);
    // One absent table is enough to call MakeTables, which supplies all five, so the search ends
    // there.
    for (const auto& t : m_tables)
        if (!t) {
            if (const int32_t s = MakeTables(a, b, c))
                return s;
            break;
        }

    qlcImgProc *matrix = nullptr, *colour = nullptr, *green = nullptr, *front = nullptr;
    if (reduced) {
        matrix = qlLastInputOfKind(*this, kMatrixKind);
        front = qlLastInputOfKind(*this, kReducedFrontKind);
        if (!matrix || !front)
            return QL_RAW_BAD_SETTING;
    } else {
        // The full-size path looks at the first three slots by kind, so their order does not
        // matter; of two inputs of one kind the later wins.
        for (int slot = 0; slot < 3; ++slot)
            if (qlcImgProc* in = Input(slot)) {
                if (in->Kind() == kMatrixKind)
                    matrix = in;
                else if (in->Kind() == kHokanVHKind)
                    colour = in;
                else if (in->Kind() == kHorFilterKind)
                    green = in;
            }
        if (!matrix || !colour || !green)
            return QL_RAW_MISSING;
    }
    // Fetched only after the build above, since the tables may not exist before it.
    const int32_t* high = m_tables[Highlight].get();
    const int32_t* dark = m_tables[Dark].get();
    const int32_t* gOverR = m_tables[GreenOverRed].get();
    const int32_t* rOverG = m_tables[RedOverGreen].get();
    const int32_t* gOverB = m_tables[GreenOverBlue].get();
    const int32_t L = m_layout.left, R = m_layout.right;
    for (int32_t l = first; l <= last; ++l) {
        const int32_t *rp, *bp, *gp;
        if (reduced) {
            rp = front->GetLineData(l, 0);
            bp = front->GetLineData(l, 3);
            gp = front->GetLineData(l, 4);
        } else {
            rp = colour->GetLineData(l, 0);
            bp = colour->GetLineData(l, 3);
            gp = green->GetLineData(l, 0);
        }
        // Planes 1 and 2 of the matrix stage are the differences; its plane 0, the luminance, is
        // read by qlcColorProcs instead.
        const int32_t* cr = matrix->GetLineData(l, 1);
        const int32_t* cb = matrix->GetLineData(l, 2);
        int32_t* outCr = GetLineData(l, 0);
        int32_t* outCb = GetLineData(l, 1);
        int32_t* outG = GetLineData(l, 2);
        if (!rp || !bp || !gp || !cr || !cb || !outCr || !outCb || !outG)
            return QL_RAW_MISSING;
        // Values are matched by position and many share a type, so a swapped pair would compile
        // unnoticed; keep this order in step with qlCSupLine.
        const qlCSupLine line{high,   dark,   gOverR, rOverG, gOverB,  oR,      oG,      oB,
                              kR,     kG,     kB,     minChannel,     e,       posRed,  negRed,  posBlue,
                              negBlue, reduced, rp,   bp,      gp,      cr,      cb,      outCr,
                              outCb,  outG,    rawGreen};
        qlSuppressChromaLine(line, L, R);
    }
    return 0;
}
