// A brightness gain table of 1024 entries from a thirteen-word record: three falling segments
// scaled by an amount, a low ramp from zero and a high ramp down to zero.
#pragma once

#include <stdint.h>

enum { QL_BRIGHTNESS_GAIN_ENTRIES = 1024, QL_BRIGHTNESS_GAIN_WORDS = 13 };

typedef struct qlBrightnessGainRecord {
    int16_t levelA, slopeA, slopeB, slopeC;
    int16_t lowRampCode, highRampCode, highStartCode;
    int16_t levelB, levelC;
    int16_t break1Code, break2Code;
    int16_t fixedAmount;   // 1: the amount is 256
    int16_t initialAmount;
} qlBrightnessGainRecord;

static_assert(sizeof(qlBrightnessGainRecord) == 2 * QL_BRIGHTNESS_GAIN_WORDS, "brightness gain record");

struct qlBrightnessGainShape {
    int32_t break1, break2;
    int32_t lowStep, highStep, highStart;
};

qlBrightnessGainShape qlDecodeBrightnessGain(const qlBrightnessGainRecord& record);

// Fills the table for the amount (256 = 1.0); 96 when a break lies beyond the table, which is
// then left as it was.
int32_t qlFillBrightnessGainTable(const qlBrightnessGainRecord& record, int32_t amount,
                                  uint16_t table[QL_BRIGHTNESS_GAIN_ENTRIES]);
