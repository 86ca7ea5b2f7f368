/*
 * Lowers a luminance line where two colour-difference planes rise above their thresholds.
 * ProcessLines finds the compensation record of the settings, builds both tables on first use,
 * then reads colour planes 1 and 2 and the luminance and writes this stage's plane 1. Derived
 * classes supply the record's words and can replace the table formula or the luminance source.
 */
#include "qlCompactYCompProcs.h"

#include <algorithm>

#include "qlCompactYComp.h"
#include "qlRawModStatus.h"

namespace compact {

namespace {

constexpr int32_t kColourKind = 15, kMainLuminanceKind = 29;

// v / 2^shift, rounded toward zero as the division is.
int64_t dividedTowardZero(int64_t v, int32_t shift)
{
    // An arithmetic right shift rounds down, so 2^shift - 1 is added to negative values only: -5
    // with shift 2 becomes -2 >> 2 = -1, where the bare shift gives -2.
    return (v + ((v >> 63) & ((int64_t(1) << shift) - 1))) >> shift;
}

}  // namespace

qlCompactYCompProcs::qlCompactYCompProcs(const char* name, qlcImgLayout layout, int32_t sampleSize,
                                         int32_t plainValue, int32_t outputSampleSize, int32_t shareShift)
    : qlcImgProc(name, 1, layout, sampleSize, 2),
      m_plainValue(plainValue),
      m_outputSampleSize(outputSampleSize),
      m_shareShift(shareShift)
{
    m_kind = kKind;
}

void qlCompactYCompProcs::MakeCompTable(int32_t h, int32_t u, int32_t g, int32_t t, int32_t n,
                                        int16_t table[kEntries])
{
    for (int32_t i = 0; i < kEntries; ++i) {
        // With h = 64, u = 0, g = 32, t = 16 and n = 1, entry 100 is 36 >> 1 = 18 and entry 200 is
        // 68 held to 32. The clamp needs g not negative.
        const int32_t v = u + ((t * (i - h) / 16) >> (n & 31));
        table[i] = int16_t(std::clamp(v, u, u + g));
    }
}

void qlCompactYCompProcs::MakeTable(const int32_t words[5], int16_t table[kEntries]) const
{
    MakeCompTable(words[0], words[1], words[2], words[3], words[4], table);
}

qlcImgProc* qlCompactYCompProcs::LuminanceInput(const qlcDevelopParams&, int* plane)
{
    *plane = 0;
    return qlLastInputOfKind(*this, kMainLuminanceKind);
}

int32_t qlCompactYCompProcs::ProcessLines(int32_t first, int32_t last)
{
    const qlcDevelopParams block = qlBodyOf(m_raw);
    const int32_t record = qlCompactYCompRecord(block.effect, block.luminance);
    if (record < 0)
        return QL_RAW_BAD_SETTING;
    // The all-zero record of effects 4 and 5.
    const auto word = [&](int k) { return record == 0 ? 0 : RecordWord(uint32_t(record + 2 * k)); };
    // Words 1 to 5 make table A and 7 to 11 table B. A built table is kept, so the settings must
    // not change between calls.
    for (auto [table, at] : {std::pair{&m_tableA, 1}, std::pair{&m_tableB, 7}})
        if (!*table) {
            if (!qlAllocTable(*table, kEntries))
                return QL_RAW_NO_MEMORY;
            const int32_t words[5] = {word(at), word(at + 1), word(at + 2), word(at + 3), word(at + 4)};
            MakeTable(words, table->get());
        }
    const int32_t thresholdA = qlCompactYCompThreshold(word(0)), thresholdB = qlCompactYCompThreshold(word(6));
    qlcImgProc* colour = qlLastInputOfKind(*this, kColourKind);
    int luminancePlane = 0;
    qlcImgProc* luminance = LuminanceInput(block, &luminancePlane);
    if (!colour || !luminance)
        return QL_RAW_BAD_SETTING;
    const bool plain = m_plainValue != 0 || block.skip != 0;
    const int16_t* tA = m_tableA.get();
    const int16_t* tB = m_tableB.get();
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* cr = colour->GetLineData(l, 1);
        const int32_t* cb = colour->GetLineData(l, 2);
        const int32_t* y = luminance->GetLineData(l, luminancePlane);
        int32_t* out = GetLineData(l, 1);
        if (!cr || !cb || !y || !out)
            return QL_RAW_MISSING;
        for (int32_t x = m_layout.left; x <= m_layout.right; ++x) {
            if (plain) {
                out[x] = y[x] / 8;
                continue;
            }
            // Table B and its threshold go with colour plane 1, table A with plane 2.
            const int64_t dCr = cr[x] > thresholdB ? int64_t(cr[x]) - thresholdB : 0;
            const int64_t dCb = cb[x] > thresholdA ? int64_t(cb[x]) - thresholdA : 0;
            const int32_t k = std::clamp(y[x] / 256, 0, kEntries - 1);
            // For 8-bit output the low eight bits are dropped before scaling: a luminance of 1000
            // gives 3 * 32 = 96 instead of 125.
            const int64_t base = m_outputSampleSize == 1 ? 32 * int64_t(y[x] >> 8) : y[x] / 8;
            const int64_t v =
                base - dividedTowardZero(tB[k] * dCr, m_shareShift) - dividedTowardZero(tA[k] * dCb, m_shareShift);
            out[x] = int32_t(std::max<int64_t>(v, 0));
        }
    }
    return 0;
}

}  // namespace compact
