/*
 * Finds the sharpness setting and the tuning bytes of a stage's develop, and reads single words
 * from the group that the setting selects.
 */
#include "qlP02Tuning.h"

#include <cstring>

#include "module/qlcRawInfo.h"
#include "qlP02DevelopSteps.h"
#include "qlRawModStatus.h"

namespace p02 {

namespace {

constexpr int32_t kBodySharpness = 50;

}  // namespace

int32_t qlDevelopTuning(const qlcImgProc& stage, int32_t* sharpness, const uint8_t** tuning)
{
    const qlcRawInfo* raw = stage.RawInfo();
    // The cast gives null for a state of another type, so a foreign RAW object ends in the error
    // below.
    const auto* state = raw ? dynamic_cast<const qlP02State*>(raw->moduleState.get()) : nullptr;
    if (!state || !raw->parameterBody)
        return QL_RAW_BAD_SETTING;
    std::memcpy(sharpness, raw->parameterBody + kBodySharpness, sizeof *sharpness);
    // Checked because the setting becomes a byte offset in qlTuningWord.
    if (*sharpness < -1 || *sharpness > 1)
        return QL_RAW_BAD_SETTING;
    *tuning = state->imageProcParams;
    return 0;
}

int32_t qlTuningWord(const qlcImgProc& stage, int32_t base, int16_t* value)
{
    int32_t sharpness = 0;
    const uint8_t* tuning = nullptr;
    if (const int32_t s = qlDevelopTuning(stage, &sharpness, &tuning))
        return s;
    // With base 48 the settings -1, 0 and 1 read at bytes 32, 48 and 64.
    std::memcpy(value, tuning + base + kTuningGroupBytes * sharpness, sizeof *value);
    return 0;
}

}  // namespace p02
