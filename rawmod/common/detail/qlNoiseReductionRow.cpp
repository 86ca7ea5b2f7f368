/*
 * Fetches a noise-reduction level's tuning row, evaluates the ramp built from its thresholds and
 * finds a stage's input by kind. A ramp is usable only after Set has returned true.
 */
#include "detail/qlNoiseReductionRow.h"

#include <cstring>

#include "colour/qlColourStage.h"
#include "qlRawModStatus.h"

int32_t qlNoiseReductionRowOf(const qlcRawInfo* raw, qlNoiseReductionRow* row)
{
    // As unsigned, a negative level becomes huge and fails the same upper check.
    const uint32_t level = uint32_t(qlBodyOf(raw).noiseReduction);
    if (level >= QL_NOISE_LEVELS || !raw)
        return QL_RAW_BAD_SETTING;
    std::memcpy(row,
                reinterpret_cast<const uint8_t*>(raw->context.developTable) + QL_FIRST_NOISE_ROW +
                    level * sizeof(qlNoiseReductionRow),
                sizeof *row);
    return 0;
}

bool qlDetailRamp::Set(int16_t halfLow, int16_t halfHigh)
{
    m_lo = 2 * int32_t(halfLow);
    m_hi = 2 * int32_t(halfHigh);
    if (m_lo == m_hi)
        return false;
    // Halves 10 and 30 give lo = 20, hi = 60, slope -26214 and offset 1572856; v = 40 then yields
    // 524296 / 1024 = 512.
    m_slope = (int64_t(1) << 20) / (m_lo - m_hi);
    m_offset = (int64_t(1) << 20) - m_lo * m_slope;
    return true;
}

int32_t qlDetailRamp::operator()(int32_t v) const
{
    if (v < m_lo)
        return 1024;
    if (v > m_hi)
        return 0;
    return int32_t((v * m_slope + m_offset) / 1024);
}

qlcImgProc* qlNoiseInputOfKind(const qlcImgProc& stage, int32_t kind)
{
    qlcImgProc* found = nullptr;
    for (int slot = 0; slot < 3; ++slot)
        if (qlcImgProc* in = stage.Input(slot); in && in->Kind() == kind)
            found = in;
    return found;
}
