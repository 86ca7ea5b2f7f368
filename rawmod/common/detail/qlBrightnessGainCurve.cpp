/*
 * Turns a parameter set's brightness curve into a table of 16-bit gains. The record is read in one
 * of two word orders, then expanded segment by segment and scaled in a second pass.
 */
#include "detail/qlBrightnessGainCurve.h"

#include <cstring>

qlBrightnessGainCurve qlBrightnessGainCurveOf(const qlApcParamSet& set, bool inPairs)
{
    qlBrightnessGainCurve record;
    std::memcpy(&record, set.words + QL_APC_BRIGHTNESS_CURVE, sizeof record);
    if (!inPairs)
        return record;
    // Here each level is followed by its slope, in rising brightness; the default amount keeps the
    // place the copy gave it.
    const int16_t* w = set.words + QL_APC_BRIGHTNESS_CURVE;
    record.level0 = w[0], record.slopeFrom0 = w[1];
    record.level64 = w[2], record.slopeFrom64 = w[3];
    record.level256 = w[4], record.slopeFrom256 = w[5];
    record.level512 = w[6], record.slopeFrom512 = w[7];
    return record;
}

int32_t qlMakeBrightnessGainTable(int16_t* table, const qlBrightnessGainCurve& r, const qlcRawInfo* raw)
{
    int32_t first = 0;
    int32_t amount = r.defaultAmount;
    const int32_t status = qlTableSharpnessAmount(&first, &amount, raw);
    qlFillBrightnessGainTable(table, r, amount);
    return status;
}

void qlFillBrightnessGainTable(int16_t* table, const qlBrightnessGainCurve& r, int32_t amount)
{
    // With level64 100 and slopeFrom64 32, entry 128 is ((64 * 32) >> 6) + 100 = 132.
    for (int32_t i = 0; i < QL_BRIGHTNESS_CURVE_ENTRIES; ++i) {
        int32_t v;
        if (i < 64)
            v = ((i * r.slopeFrom0) >> 5) + r.level0;
        else if (i < 256)
            v = (((i - 64) * r.slopeFrom64) >> 6) + r.level64;
        else if (i < 512)
            v = (((i - 256) * r.slopeFrom256) >> 6) + r.level256;
        else
            v = (((i - 512) * r.slopeFrom512) >> 7) + r.level512;
        table[i] = int16_t(v);
    }
    // Amount 64 leaves the gain unscaled, as 0 does: 132 becomes 264 either way, while 32 gives
    // 132.
    for (int32_t i = 0; i < QL_BRIGHTNESS_CURVE_ENTRIES; ++i)
        table[i] = amount != 0 ? int16_t(((table[i] * amount) >> 6) * 2) : int16_t(table[i] * 2);
}
