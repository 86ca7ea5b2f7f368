/*
 * Supplies the sharpening rules, adding to the generation's own choices a gain offset that is
 * looked up in the file's develop table.
 */
#include "qlP04Sharpening.h"

#include "module/qlcRawInfo.h"
#include "qlCompactSharpening.h"
#include "qlP04DevelopTables.h"
#include "qlP04Profile.h"
#include "qlRawModStatus.h"

namespace p04 {

namespace {

constexpr int kSharpnessStepWord = 10;  // of the shot record
constexpr int32_t kSharpnessSteps = 7;

}  // namespace

int32_t qlSharpnessGainOffset(const qlcRawInfo* raw, int32_t* offset)
{
    *offset = 0;
    if (!raw || raw->info.codecId != kEC131)
        return 0;
    const int32_t step = raw->info.shot[kSharpnessStepWord];
    // Checked before the lookup, since step 6 already reads the table's last word, at 4444 + 24 =
    // 4468.
    if (step < 0 || step >= kSharpnessSteps)
        return QL_RAW_BAD_SETTING;
    *offset = qlDevelopWord(raw, kGainOffsets + 4 * uint32_t(step));
    return 0;
}

const qlSharpeningRules kSharpening = {&qlSelectApcParamsCompact100, &qlGetSharpnessAmountCompact, true,
                                       &qlSharpnessGainOffset};

}  // namespace p04
