/*
 * Turns a record's codes into breaks, steps and a start, then fills the table in passes. The
 * scaled segments come first, and the low and high ramps then replace entries only where they lie
 * below what is there, so the segments must be written before them.
 */
#include "colour/qlBrightnessGainTable.h"

#include <algorithm>

#include "qlRawModStatus.h"

qlBrightnessGainShape qlDecodeBrightnessGain(const qlBrightnessGainRecord& r)
{
    qlBrightnessGainShape s{};
    s.break1 = r.break1Code <= 7 ? 32 * r.break1Code + 160 : 16 * r.break1Code - 96;
    s.break2 = r.break2Code <= 7 ? 32 * r.break2Code + 384 : 32 * r.break2Code - 128;
    s.lowStep = r.lowRampCode == 1 ? 16 : r.lowRampCode == 2 ? 8 : r.lowRampCode == 3 ? 4 : 0;
    s.highStep = r.highRampCode == 1 ? 4 : r.highRampCode == 2 ? 2 : r.highRampCode == 3 ? 1 : 0;
    // Code 3 gives 1024 - 32 x 5 = 864; codes 0 and 8 both give 1024.
    s.highStart = r.highStartCode == 0 ? 1024 : 1024 - 32 * (8 - r.highStartCode);
    return s;
}

int32_t qlFillBrightnessGainTable(const qlBrightnessGainRecord& r, int32_t amount,
                                  uint16_t table[QL_BRIGHTNESS_GAIN_ENTRIES])
{
    const qlBrightnessGainShape s = qlDecodeBrightnessGain(r);
    if (s.break1 > QL_BRIGHTNESS_GAIN_ENTRIES || s.break2 > QL_BRIGHTNESS_GAIN_ENTRIES)
        return QL_RAW_BAD_SETTING;
    const int64_t a = amount;
    // 64 bits: a break code far below the table with a steep slope takes a level past 32 bits;
    // it wraps into the table's word as the levels of sound records do.
    for (int32_t e = 0; e < QL_BRIGHTNESS_GAIN_ENTRIES; ++e) {
        // Slopes count in sixteenths per entry: level 1000 with slope 32 gives 800 at entry 100,
        // and an amount of 128 halves that to 400.
        int64_t v;
        if (e < s.break1)
            v = r.levelA + (-int64_t(r.slopeA) * e) / 16;
        else if (e < s.break2)
            v = r.levelB + (-int64_t(r.slopeB) * (e - s.break1)) / 16;
        else
            v = r.levelC + (-int64_t(r.slopeC) * (e - s.break2)) / 16;
        table[e] = uint16_t(int32_t(v * a / 256));
    }
    if (s.lowStep != 0)
        for (int32_t i = 0; i < QL_BRIGHTNESS_GAIN_ENTRIES; ++i) {
            const int64_t ramp = a * s.lowStep * i / 256;
            // The ramp ends where it first meets the curve; entries from there on keep their
            // segment values.
            if (ramp >= table[i])
                break;
            table[i] = uint16_t(ramp);
        }
    if (s.highStep != 0) {
        for (int32_t i = std::max(s.highStart + 1, 0); i < QL_BRIGHTNESS_GAIN_ENTRIES; ++i)
            table[i] = 0;
        // Walks down from the start, so the ramp rises toward the curve and stops on meeting it.
        // Entries up to 512 are never touched here.
        for (int32_t i = std::min(s.highStart, QL_BRIGHTNESS_GAIN_ENTRIES - 1); i > 512; --i) {
            const int64_t ramp = int64_t((s.highStart - i) * s.highStep / 4) * a / 256;
            if (ramp >= table[i])
                break;
            table[i] = uint16_t(ramp);
        }
    }
    return 0;
}
