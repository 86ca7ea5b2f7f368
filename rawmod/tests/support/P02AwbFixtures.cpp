/*
 * Makes white-balance test inputs: a record of shot conditions and a chain of blocks.
 */
#include "P02AwbFixtures.h"

namespace p02test {

p02::AwbConditions Conditions(uint8_t type, int16_t level, uint8_t flash, int16_t lightCode)
{
    p02::AwbConditions c;
    c.type = type;
    c.sceneLevel = level;
    c.flash = flash;
    c.lightCode = lightCode;
    return c;
}

void LinkBlocks(p02::AwbBlockRecord* r, int n)
{
    for (int i = 0; i < n; ++i) {
        // With n = 3, r[0] has no previous, r[1] has both neighbours and r[2] has no next.
        r[i].previous = i > 0 ? &r[i - 1] : nullptr;
        r[i].next = i + 1 < n ? &r[i + 1] : nullptr;
    }
}

}  // namespace p02test
