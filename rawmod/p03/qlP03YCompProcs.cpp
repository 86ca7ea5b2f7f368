/*
 * Turns full-scale luminance into the compensated output, line by line. The effect and luminance
 * settings choose a record of twelve words in the active table, which gives a threshold and a
 * curve for each of two colour planes. The excess of a plane over its threshold, weighted by the
 * curve at the pixel's luminance, is subtracted. The curves are built on the first call and kept,
 * so the settings must not change during the object's life.
 */
#include "qlP03YCompProcs.h"

#include <algorithm>

#include "qlCompactDevelopTables.h"
#include "qlCompactYComp.h"
#include "qlRawModStatus.h"

namespace p03 {

using compact::qlActiveWord;

namespace {

constexpr int32_t kColourKind = 15, kLuminanceKind = 29;

}  // namespace

qlP03YCompProcs::qlP03YCompProcs(const char* name, qlcImgLayout layout, int32_t sampleSize, int32_t option,
                                 int32_t outputSampleSize)
    : qlcImgProc(name, 1, layout, sampleSize, 2), m_option(int16_t(option)), m_outputSampleSize(outputSampleSize)
{
    m_kind = kKind;
}

// With a = 16, b = 2, c = 100, d = 4, e = 1, entry 48 is 8 * 4 * 32 / 16 = 64, shifted to 32, plus
// 16, giving 48. Entry 0 would be 0 and is raised to the lower bound 16. c must not be negative,
// since std::clamp needs ordered bounds.
int32_t qlP03YCompProcs::MakeCompTable(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int16_t table[kEntries])
{
    for (int32_t i = 0; i < kEntries; ++i) {
        const int32_t v = ((8 * d * (i - a)) / 16 >> (e & 31)) + 8 * b;
        table[i] = int16_t(std::clamp(v, 8 * b, 8 * b + 8 * c));
    }
    return 0;
}

int32_t qlP03YCompProcs::ProcessLines(int32_t first, int32_t last)
{
    const qlcDevelopParams block = qlBodyOf(m_raw);
    const int32_t record = qlCompactYCompRecord(block.effect, block.luminance);
    if (record < 0)
        return QL_RAW_BAD_SETTING;
    // The all-zero record of effects 4 and 5.
    const auto word = [&](int k) { return record == 0 ? 0 : int32_t(qlActiveWord(m_raw, uint32_t(record + 2 * k))); };
    // Words 1 to 5 shape table A and words 7 to 11 table B; words 0 and 6 are their thresholds.
    // The all-zero record gives all-zero tables, so nothing is subtracted.
    for (auto [table, at] : {std::pair{&m_tableA, 1}, std::pair{&m_tableB, 7}})
        if (!*table) {
            if (!qlAllocTable(*table, kEntries))
                return QL_RAW_NO_MEMORY;
            MakeCompTable(word(at), word(at + 1), word(at + 2), word(at + 3), word(at + 4), table->get());
        }
    const int32_t thresholdA = qlCompactYCompThreshold(word(0)), thresholdB = qlCompactYCompThreshold(word(6));
    qlcImgProc* colour = qlLastInputOfKind(*this, kColourKind);
    qlcImgProc* luminance = qlLastInputOfKind(*this, kLuminanceKind);
    if (!colour || !luminance)
        return QL_RAW_BAD_SETTING;
    const bool plain = m_option != 0 || block.skip != 0;
    const int16_t* tA = m_tableA.get();
    const int16_t* tB = m_tableB.get();
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* p1 = colour->GetLineData(l, 1);
        const int32_t* p2 = colour->GetLineData(l, 2);
        const int32_t* y = luminance->GetLineData(l, 0);
        int32_t* out = GetLineData(l, 1);
        if (!p1 || !p2 || !y || !out)
            return QL_RAW_MISSING;
        for (int32_t x = m_layout.left; x <= m_layout.right; ++x) {
            // The plain path neither quantizes nor stops at 0, so a negative luminance stays
            // negative.
            if (plain) {
                out[x] = y[x] / 8;
                continue;
            }
            // The pairing is crossed: plane 1 goes with threshold and table B, plane 2 with A.
            const int64_t xB = p1[x] > thresholdB ? p1[x] - thresholdB : 0;
            const int64_t xA = p2[x] > thresholdA ? p2[x] - thresholdA : 0;
            const int32_t index = std::clamp(y[x] / 256, 0, kEntries - 1);
            // For a luminance of 40000 the base is 5000, or 156 * 32 = 4992 for 8-bit output. A
            // table value of 48 and an excess of 2048 then take off 96.
            const int64_t base = m_outputSampleSize == 1 ? int64_t(y[x] >> 8) * 32 : y[x] / 8;
            const int64_t v = base - tB[index] * xB / 1024 - tA[index] * xA / 1024;
            out[x] = int32_t(std::max<int64_t>(v, 0));
        }
    }
    return 0;
}

}  // namespace p03
