// What the luminance compensation of the later compact generation shares between its modules.
#pragma once

#include <stdint.h>

// The colour-difference threshold of a compensation record's threshold code: 32 per step, code
// 3 counting as 4.
constexpr int32_t qlCompactYCompThreshold(int32_t code)
{
    return 32 * (code == 3 ? 4 : code);
}

// The byte offset in the camera table of the compensation record of the settings, 0 for the
// all-zero record of effects 4 and 5, -1 for settings without one.
constexpr int32_t qlCompactYCompRecord(int32_t effect, int32_t subSetting)
{
    constexpr int32_t kFirstRecord = 4218, kRecordBytes = 24;
    if (effect == 0)
        return kFirstRecord + kRecordBytes;
    if (effect >= 1 && effect <= 3)
        return kFirstRecord + kRecordBytes * (2 + effect);
    if (effect == 4 || effect == 5)
        return 0;
    if ((effect == 6 || effect == 100) && subSetting >= -1 && subSetting <= 1)
        return kFirstRecord + kRecordBytes * (1 + subSetting);
    return -1;
}
