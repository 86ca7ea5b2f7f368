/*
 * Finds stage makers by id and sizes output samples.
 */
#include "develop/qlStageMakers.h"

qlStageMaker qlFindStageMaker(std::span<const qlStageMakerEntry> makers, qlStageId id)
{
    // Of entries with the same id, the first wins.
    for (const qlStageMakerEntry& entry : makers)
        if (entry.id == id)
            return entry.make;
    return nullptr;
}

int32_t qlOutputSampleBytes(const qlStageBuild& b)
{
    constexpr uint8_t k16BitRgb = 7;
    // Kinds 4 and 0x87 give 1.
    return b.outputKind == k16BitRgb ? 2 : 1;
}
