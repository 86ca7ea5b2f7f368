/*
 * Supplies the luminance compensation with camera-table words and with tables eight times finer,
 * which the base stage's shift of 10 brings back to a division by 128.
 */
#include "qlP03YCompProcs.h"

#include "qlCompactDevelopTables.h"

namespace p03 {

namespace {

// A difference's share is its table entry's eighth of the difference over 128.
constexpr int32_t kShareShift = 10;

}  // namespace

qlP03YCompProcs::qlP03YCompProcs(const char* name, qlcImgLayout layout, int32_t sampleSize, int32_t option,
                                 int32_t outputSampleSize)
    : qlCompactYCompProcs(name, layout, sampleSize, int16_t(option), outputSampleSize, kShareShift)
{
}

int32_t qlP03YCompProcs::MakeCompTable(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int16_t table[kEntries])
{
    // Only b, c and d are scaled: b = 2, c = 3 limit entries to 16 ... 40. Unqualified, this call
    // would recurse without end.
    qlCompactYCompProcs::MakeCompTable(a, 8 * b, 8 * c, 8 * d, e, table);
    return 0;
}

int32_t qlP03YCompProcs::RecordWord(uint32_t byteOffset) const
{
    return compact::qlActiveWord(m_raw, byteOffset);
}

void qlP03YCompProcs::MakeTable(const int32_t words[5], int16_t table[kEntries]) const
{
    MakeCompTable(words[0], words[1], words[2], words[3], words[4], table);
}

}  // namespace p03
