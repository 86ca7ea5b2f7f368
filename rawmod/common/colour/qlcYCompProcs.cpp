/*
 * Runs luminance compensation line by line. The develop settings select a record in the RAW
 * object's table data, whose twelve words hold two thresholds and two ramps. ProcessLines expands
 * the ramps into lookup tables on its first call, finds the colour stage and the luminance stage,
 * and hands their lines with tables and thresholds to qlLuminanceCompLineApply. The tables are
 * kept for later calls, so the settings must stay the same for the life of the object.
 */
#include "colour/qlcYCompProcs.h"

#include <algorithm>

#include "colour/qlLuminanceCompLine.h"
#include "qlRawModStatus.h"

namespace {

enum : int32_t { kColour = 15, kMain = 29, kNoiseReduced = 50 };
constexpr int kRecordWords = 12;

// A ramp {start B, base e, range w, step d, shift s}: e up to B, then rising by d / 16 / 2^s per
// index up to e + w.
void fillRamp(int16_t* t, const uint16_t* w)
{
    const int32_t b = w[0], e = w[1], range = w[2], d = w[3], s = w[4];
    for (int32_t i = 0; i < qlcYCompProcs::kEntries; ++i) {
        // The product needs 64 bits because b and d can both reach 65535, and the shift is capped
        // because a 16-bit s could exceed the operand's width. With b 64, e 0, d 32 and s 1, index
        // 80 gives 16 * 32 / 16 >> 1 = 16.
        const int32_t v = e + int32_t((int64_t(i - b) * d / 16) >> std::min(s, 31));
        t[i] = int16_t(v < e ? e : std::min(v, e + range));
    }
}

}  // namespace

qlcYCompProcs::qlcYCompProcs(const char* name, qlcImgLayout layout, int32_t sampleSize, int32_t option)
    : qlcImgProc(name, 1, layout, sampleSize, 2), m_option(option)
{
    m_kind = kKind;
}

int32_t qlcYCompProcs::RecordOffset(int32_t effect, int32_t subSetting)
{
    switch (effect) {
    case 0:
        return 4898;
    case 1:
        return 5138;
    case 2:
        return 5162;
    case 3:
        return 5186;
    case 4:
    case 5:
        return 0;
    case 6:
    case 100:
        if (subSetting < -5 || subSetting > 5)
            return -1;
        return subSetting < 0 ? 4874 : subSetting == 0 ? 4898 : 4922;
    default:
        return -1;
    }
}

int32_t qlcYCompProcs::Threshold(uint16_t code)
{
    // Codes 3 and 4 both give 128 and code 2 gives 64, so no code yields 96.
    return code == 3 ? 128 : 32 * code;
}

int32_t qlcYCompProcs::ProcessLines(int32_t first, int32_t last)
{
    const qlcDevelopParams block = qlBodyOf(m_raw);
    const int32_t at = RecordOffset(block.effect, block.luminance);
    if (at < 0)
        return QL_RAW_BAD_SETTING;
    // Words 0 to 5 are the threshold and ramp behind m_t1, words 6 to 11 those behind m_t2. Offset
    // 0 reads nothing and leaves both thresholds at 0.
    uint16_t record[kRecordWords] = {};
    if (at > 0)
        for (int i = 0; i < kRecordWords; ++i)
            record[i] = uint16_t(qlTableWordAt(m_raw, at + 2 * i));
    const int32_t tCb = Threshold(record[0]);
    const int32_t tCr = Threshold(record[6]);
    if (!m_t1 || !m_t2) {
        // One word more than the entries: the wide loop reads two bytes past the last one.
        if (!qlAllocTable(m_t1, kEntries + 1) || !qlAllocTable(m_t2, kEntries + 1))
            return QL_RAW_NO_MEMORY;
        if (at > 0) {
            fillRamp(m_t1.get(), record + 1);
            fillRamp(m_t2.get(), record + 7);
        }
    }
    qlcImgProc* colour = qlLastInputOfKind(*this, kColour);
    if (!colour)
        return QL_RAW_BAD_SETTING;
    qlcImgProc* luminance = qlLastInputOfKind(*this, block.noiseReduction != 0 ? kNoiseReduced : kMain);
    if (!luminance)
        return QL_RAW_BAD_SETTING;
    const int yPlane = block.noiseReduction != 0 ? 1 : 0;
    const bool plain = m_option != 0 || block.skip != 0;
    for (int32_t l = first; l <= last; ++l) {
        const qlLuminanceCompLine line{luminance->GetLineData(l, yPlane), colour->GetLineData(l, 1),
                                       colour->GetLineData(l, 2), GetLineData(l, 1), m_t1.get(), m_t2.get(),
                                       kEntries, tCb, tCr, plain};
        if (!line.y || !line.cr || !line.cb || !line.out)
            return QL_RAW_MISSING;
        qlLuminanceCompLineApply(line, m_layout.left, m_layout.right);
    }
    return 0;
}
