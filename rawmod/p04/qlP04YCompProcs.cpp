/*
 * Composes the final luminance by lowering it where the colour differences are strong. The first
 * call of ProcessLines builds two strength tables from the develop table's record for the effect
 * and level, and later calls reuse them. Each pixel's brightness picks a strength from both
 * tables, which is applied to the part of each difference above its threshold. The result goes to
 * plane 1.
 */
#include "qlP04YCompProcs.h"

#include <algorithm>

#include "qlP04DevelopTables.h"
#include "qlCompactYComp.h"
#include "qlRawModStatus.h"

namespace p04 {

namespace {

constexpr int32_t kColourKind = 15, kMainLuminanceKind = 29, kNoiseReducedKind = 50;

}  // namespace

qlP04YCompProcs::qlP04YCompProcs(const char* name, qlcImgLayout layout, int32_t sampleSize, int32_t plainValue,
                                 int32_t outputSampleSize)
    : qlcImgProc(name, 1, layout, sampleSize, 2), m_plainValue(plainValue), m_outputSampleSize(outputSampleSize)
{
    m_kind = kKind;
}

// A ramp that stays at u up to i = h, then rises and is held at u + g. With h 50, u 31, g 13, t 2
// and n 0, i = 100 gives 31 + 100 / 16 = 37, and the ramp stops at 44.
void qlP04YCompProcs::MakeCompTable(int32_t h, int32_t u, int32_t g, int32_t t, int32_t n, int16_t table[kEntries])
{
    for (int32_t i = 0; i < kEntries; ++i) {
        const int32_t v = u + ((t * (i - h) / 16) >> (n & 31));
        table[i] = int16_t(v < u ? u : v > u + g ? u + g : v);
    }
}

int32_t qlP04YCompProcs::ProcessLines(int32_t first, int32_t last)
{
    const qlcDevelopParams block = qlBodyOf(m_raw);
    // The records of this generation's composition stage (zeros for effects 4 and 5).
    const int32_t record = qlCompactYCompRecord(block.effect, block.luminance);
    if (record < 0)
        return QL_RAW_BAD_SETTING;
    // Record 0 means that there is none: all words read as 0, both tables become zero and nothing
    // is subtracted.
    const auto word = [&](int k) { return record == 0 ? 0 : int32_t(uint16_t(qlDevelopWord(m_raw, uint32_t(record + 2 * k)))); };
    for (auto [table, at] : {std::pair{&m_tableA, 1}, std::pair{&m_tableB, 7}})
        if (!*table) {
            if (!qlAllocTable(*table, kEntries))
                return QL_RAW_NO_MEMORY;
            MakeCompTable(word(at), word(at + 1), word(at + 2), word(at + 3), word(at + 4), table->get());
        }
    const int32_t tCb = qlCompactYCompThreshold(word(0)), tCr = qlCompactYCompThreshold(word(6));
    qlcImgProc* colour = qlLastInputOfKind(*this, kColourKind);
    const bool noiseReduced = block.noiseReduction != 0;
    qlcImgProc* luminance = qlLastInputOfKind(*this, noiseReduced ? kNoiseReducedKind : kMainLuminanceKind);
    if (!colour || !luminance)
        return QL_RAW_BAD_SETTING;
    const bool plain = m_plainValue != 0 || block.skip != 0;
    const int16_t* tA = m_tableA.get();
    const int16_t* tB = m_tableB.get();
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* cr = colour->GetLineData(l, 1);
        const int32_t* cb = colour->GetLineData(l, 2);
        const int32_t* y = luminance->GetLineData(l, noiseReduced ? 1 : 0);
        int32_t* out = GetLineData(l, 1);
        if (!cr || !cb || !y || !out)
            return QL_RAW_MISSING;
        for (int32_t x = m_layout.left; x <= m_layout.right; ++x) {
            if (plain) {
                out[x] = y[x] / 8;
                continue;
            }
            const int64_t dCr = cr[x] > tCr ? int64_t(cr[x]) - tCr : 0;
            const int64_t dCb = cb[x] > tCb ? int64_t(cb[x]) - tCb : 0;
            const int32_t k = std::clamp(y[x] / 256, 0, kEntries - 1);
            // For one-byte output the low 8 bits are dropped before scaling, so 1000 gives 96 and
            // not 125.
            const int64_t base = m_outputSampleSize == 1 ? 32 * int64_t(y[x] >> 8) : y[x] / 8;
            // With y 25600, strengths 13 and 37, and excesses of 256 in cr and 128 in cb, this is
            // 3200 - 26 - 37 = 3137.
            const int64_t v = base - tB[k] * dCr / 128 - tA[k] * dCb / 128;
            out[x] = int32_t(std::max<int64_t>(v, 0));
        }
    }
    return 0;
}

}  // namespace p04
