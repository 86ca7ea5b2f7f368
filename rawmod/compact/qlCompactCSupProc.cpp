/*
 * Scales two colour differences by a factor looked up from the local level and passes the level
 * signal on with its offset removed. ProcessLines reads the settings from the active table and the
 * white-balance words, has MakeTables build the two lookup tables if either is absent, and picks
 * its input stages by kind according to the reduced or full path. For each inner sample it forms
 * one or two table indices, takes the smaller table value and applies a gain chosen by the sign of
 * the difference.
 */
#include "qlCompactCSupProc.h"

#include <algorithm>
#include <cstring>

#include "colour/qlcCSupProc.h"
#include "qlCompactDevelopTables.h"
#include "qlRawModStatus.h"

namespace compact {

namespace {

constexpr int32_t kMatrixKind = 14, kReducedFrontKind = 46, kHokanVHKind = 36, kHorFilterKind = 3;
constexpr int32_t kLast = qlCompactCSupProc::kEntries - 1;
// Stands for a factor of one in both the tables and the sign gains, so their product is divided by
// 128 x 128 = 16384.
constexpr int32_t kUnity = 128;

// Settings of the active table, by byte offset.
constexpr uint32_t kCurveType = 0xFAE, kSecondRampCode = 0xFB0, kFirstRampCode = 0xFB2, kKneeFlag = 0xFB4,
                   kThirdRampCode = 0xFB6;
constexpr uint32_t kOffsetA = 0xFC0, kOffsetB = 0xFC2, kOffsetC = 0xFC4, kMinimumLevelSwitch = 0xFC6;

// Levels can fall below 0 once an offset is subtracted, or pass the last entry; both ends are held
// so that the lookups stay inside the tables.
int32_t tableIndex(int32_t v)
{
    return std::clamp(v, 0, kLast);
}

// A ramp at an entry, in double arithmetic, truncated.
int32_t ramp(double slope, double intercept, int32_t i)
{
    return int32_t(slope * i + intercept);
}

// The last input of a kind among the first slots.
qlcImgProc* lastOfKind(const qlcImgProc& stage, int32_t kind, int slots)
{
    // A later slot replaces an earlier match; null when no slot examined has the kind.
    qlcImgProc* found = nullptr;
    for (int s = 0; s < slots; ++s)
        if (qlcImgProc* in = stage.Input(s); in && in->Kind() == kind)
            found = in;
    return found;
}

}  // namespace

qlCompactCSupProc::qlCompactCSupProc(const char* name, qlcImgLayout layout) : qlcImgProc(name, 1, layout, 4, 3)
{
    m_kind = kKind;
}

int32_t qlCompactCSupProc::MinChannelLevel(int32_t* out, int32_t a, int32_t b, int32_t c, int32_t ga, int32_t gb, int32_t gc)
{
    // A gain of 1024 is one; the product is taken in 64 bits so that it cannot overflow before the
    // division.
    const auto level = [](int32_t v, int32_t g) { return int32_t(int64_t(v) * g / 1024); };
    *out = std::min({level(a, ga), level(b, gb), level(c, gc)});
    return 0;
}

int32_t qlCompactCSupProc::MakeTables(int32_t knee, int32_t kneeValue, int32_t end)
{
    qlCSupCurveParams c{};
    if (const int32_t s = qlcCSupProc::GetCurveParams(
            uint16_t(qlActiveWord(m_raw, kCurveType)), uint16_t(knee), uint16_t(kneeValue),
            uint16_t(qlActiveWord(m_raw, kFirstRampCode)), uint16_t(qlActiveWord(m_raw, kSecondRampCode)), uint16_t(end),
            uint16_t(qlActiveWord(m_raw, kKneeFlag)), uint16_t(qlActiveWord(m_raw, kThirdRampCode)), &c))
        return s;
    m_shadow.reset();
    if (!qlAllocTable(m_shadow, kEntries))
        return QL_RAW_NO_MEMORY;
    // The dark ramp is capped at 128, so the shadow table can reduce colour but not raise it.
    for (int32_t i = 0; i < kEntries; ++i)
        m_shadow[size_t(i)] = std::min(kUnity, ramp(c.darkSlope, c.darkIntercept, i));
    m_highlight.reset();
    if (!qlAllocTable(m_highlight, kEntries))
        return QL_RAW_NO_MEMORY;
    // The entry where the first ramp crosses 128: with slope -0.5 and intercept 228 it is (128 -
    // 228) / -0.5 = 200, and entry 201 is the first below, 127.5 truncated to 127. A flat ramp has
    // no crossing and takes 0.
    const int32_t h = c.slope1 != 0 ? int32_t((kUnity - c.intercept1) / c.slope1) : 0;
    const int32_t p = c.kneePosition, e = c.secondBreak;
    // The fills below run up to and including these breaks, so each must be a valid entry.
    // Negative breaks pass, as the later fills start no lower than 0.
    if (h >= kEntries || p >= kEntries || e >= kEntries)
        return QL_RAW_BAD_SETTING;
    int32_t* t = m_highlight.get();
    for (int32_t i = 0; i <= h; ++i)
        t[i] = kUnity;
    for (int32_t i = std::max(h + 1, 0); i <= p; ++i)
        t[i] = std::min(kUnity, ramp(c.slope1, c.intercept1, i));
    for (int32_t i = std::max(p + 1, 0); i <= e; ++i)
        t[i] = std::max(0, ramp(c.slope2, c.intercept2, i));
    for (int32_t i = std::max(e + 1, 0); i < kEntries; ++i)
        t[i] = std::max(0, ramp(c.slope3, c.intercept3, i));
    return 0;
}

int32_t qlCompactCSupProc::ProcessLines(int32_t first, int32_t last)
{
    const qlcDevelopParams block = qlBodyOf(m_raw);
    const bool plain = block.skip == 1;
    const int32_t posCb = plain ? kUnity : qlAwbWord(m_raw, 12), posCr = plain ? kUnity : qlAwbWord(m_raw, 13);
    const int32_t negCb = plain ? kUnity : qlAwbWord(m_raw, 14), negCr = plain ? kUnity : qlAwbWord(m_raw, 15);
    const int32_t oA = 64 * qlActiveWord(m_raw, kOffsetA), oB = 64 * qlActiveWord(m_raw, kOffsetB),
                  oC = 64 * qlActiveWord(m_raw, kOffsetC);
    const bool minimumLevel = qlActiveWord(m_raw, kMinimumLevelSwitch) != 0;
    // A word of 0 gives 1024, a gain of one; a word of 32 gives 2048, a gain of two.
    const int32_t gA = 32 * qlAwbWord(m_raw, 26) + 1024, gB = 32 * qlAwbWord(m_raw, 27) + 1024,
                  gC = 32 * qlAwbWord(m_raw, 28) + 1024;
    if (!m_shadow || !m_highlight)
        if (const int32_t s = MakeTables(qlAwbWord(m_raw, 20), qlAwbWord(m_raw, 21), qlAwbWord(m_raw, 22)))
            return s;

    const bool reduced = qlReducedPath(m_raw);
    qlcImgProc* matrix = nullptr;
    qlcImgProc *levelsA = nullptr, *levelsB = nullptr;
    int planeA = 0, planeB = 0, planeC = 3;
    int32_t k = 1;
    // On the reduced path one stage supplies all three level planes and b is weighted by 4, to
    // match the 1-2-1 sums of a, which also weigh 4. On the full path b comes from a separate
    // stage and is weighted by 1.
    if (reduced) {
        matrix = qlLastInputOfKind(*this, kMatrixKind);
        levelsA = levelsB = qlLastInputOfKind(*this, kReducedFrontKind);
        planeB = 4;
        k = 4;
        if (!matrix || !levelsA)
            return QL_RAW_BAD_SETTING;
    } else {
        matrix = lastOfKind(*this, kMatrixKind, 3);
        levelsA = lastOfKind(*this, kHokanVHKind, 3);
        levelsB = lastOfKind(*this, kHorFilterKind, 3);
        if (!matrix || !levelsA || !levelsB)
            return QL_RAW_MISSING;
    }
    const int32_t left = m_layout.left, right = m_layout.right;
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* cr = matrix->GetLineData(l, 1);
        const int32_t* cb = matrix->GetLineData(l, 2);
        const int32_t* a = levelsA->GetLineData(l, planeA);
        const int32_t* c = levelsA->GetLineData(l, planeC);
        const int32_t* b = levelsB->GetLineData(l, planeB);
        int32_t* outCr = GetLineData(l, 0);
        int32_t* outCb = GetLineData(l, 1);
        int32_t* outY = GetLineData(l, 2);
        if (!cr || !cb || !a || !b || !c || !outCr || !outCb || !outY)
            return QL_RAW_MISSING;
        // The edge columns lack a neighbour for the 1-2-1 sums, so their colour is set to zero
        // while the level is still written.
        for (int32_t x : {left, right}) {
            outCr[x] = outCb[x] = 0;
            outY[x] = b[x] - oB;
        }
        for (int32_t j = left + 1; j < right; ++j) {
            const int32_t t = a[j - 1] + 2 * a[j] + a[j + 1] - oA;
            const int32_t s = c[j - 1] + 2 * c[j] + c[j + 1] - oC;
            const int32_t e = b[j];
            outY[j] = e - oB;
            // With a, b and c all 1000, no offsets and k = 4, this is (4000 + 4000 + 8000) / 256 =
            // 62.
            const int32_t i1 = tableIndex((t + k * e + 2 * s) / 256);
            int32_t i2 = i1;
            if (minimumLevel) {
                MinChannelLevel(&i2, t, e, s, gA, gB, gC);
                i2 = tableIndex(i2 / 256);
            }
            const int64_t f = std::min(m_shadow[size_t(i1)], m_highlight[size_t(i2)]);
            // With f = 64, a gain of 128 and a difference of 100 the result is 64 x 128 x 100 /
            // 16384 = 50. f is 64-bit, which keeps the whole product from overflowing.
            outCr[j] = int32_t(f * (cr[j] > 0 ? posCr : negCr) * cr[j] / 16384);
            outCb[j] = int32_t(f * (cb[j] > 0 ? posCb : negCb) * cb[j] / 16384);
        }
    }
    return 0;
}

}  // namespace compact
