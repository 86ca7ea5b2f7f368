/*
 * Builds the ramp table twice over, as bytes for single lookups and as words for wide ones, and
 * damps gradients by level.
 */
#include "stages/qlDirectionWeights.h"

#include "memory/qlHandleMemory.h"
#include "qlRawModStatus.h"

qlDirectionWeights::~qlDirectionWeights()
{
    qlFreeMem(m_table);
}

int32_t qlDirectionWeights::Make(uint32_t shift, uint32_t threshold)
{
    qlFreeMem(m_table);
    m_table = nullptr;
    const int32_t a = 256 >> (shift & 31);
    if (a == 0 || threshold > 255)
        return QL_RAW_BAD_SETTING;
    const int32_t n = int32_t(threshold);
    // First index with full weight. Shift 3 and threshold 10 give a = 32 and e = (320 + 256) / 32
    // = 18, so entry 11 is 4, entry 17 is 28 and entry 18 is 32.
    const int32_t e = (8 * ((a * n) / 8) + 256) / a;
    if (e > 255)
        return QL_RAW_BAD_SETTING;
    auto* table = static_cast<uint8_t*>(qlAllocBlock(256));
    if (!table)
        return QL_RAW_NO_MEMORY;
    for (int32_t i = 0; i < 256; ++i) {
        table[i] = uint8_t(i < n ? 0 : i < e ? ((i - n) * a) / 8 : 32);
        m_words[i] = table[i];
    }
    m_table = table;
    return 0;
}

int32_t qlDirectionWeights::ScaleByLevel(int32_t v, int32_t level)
{
    if (level <= 16)
        return v >> 1;
    if (level <= 32)
        return int32_t((int64_t(v) * (192 - 4 * level)) >> 8);
    return int32_t((int64_t(v) * (192 - 2 * level)) >> 9);
}

