/*
 * Turns a develop's colour effect, custom level and camera sharpening code into a place in the
 * module table of the RAW object's context. Two pure functions choose the set index and the amount
 * row, with -1 for no match. The functions around them read the settings and turn -1 into null or
 * a status before an address is formed from it.
 */
#include "qlCompactSharpening.h"

#include <cstring>

#include "colour/qlColourStage.h"
#include "qlRawModStatus.h"

namespace {

constexpr int kCodeWord = 16;  // of the camera-settings record
constexpr int32_t kCustomEffect = 6;

int32_t codeOf(const qlcRawInfo* raw)
{
    return raw ? int16_t(raw->info.cameraSettings[kCodeWord]) : 0;
}

// The result points into the context's table and copies nothing, so it is good only while that
// table stays in place.
const qlApcParamSet* setOf(const qlcRawInfo* raw, bool effect100IsCustom)
{
    if (!raw)
        return nullptr;
    const qlcDevelopParams block = qlBodyOf(raw);
    const int32_t k = qlCompactApcSetIndex(block.effect, block.sharpness, codeOf(raw), effect100IsCustom);
    if (k < 0)
        return nullptr;
    const auto* table = reinterpret_cast<const uint8_t*>(raw->context.developTable);
    return reinterpret_cast<const qlApcParamSet*>(table + QL_APC_FIRST_SET + k * QL_APC_SET_BYTES);
}

}  // namespace

int32_t qlCompactApcSetIndex(int32_t effect, int32_t level, int32_t code, bool effect100IsCustom)
{
    if (effect100IsCustom && effect == 100)
        effect = kCustomEffect;
    if (effect < 0 || effect > kCustomEffect)
        return -1;
    // Tested after the effect but before the custom level: code 0 gives set 0 even for level 5,
    // while effect 7 still fails.
    if (code == 0)
        return 0;
    if (code < 15 || code > 19)
        return -1;
    // Codes 15 and 16 share the first group of four. Code 19 starts at 4 * 3 = 12, so with effect
    // 3 it gives 15, the last set.
    const int32_t group = 4 * (code <= 16 ? 0 : code - 16);
    if (effect == 3)
        return group + 3;
    if (effect != kCustomEffect)
        return group;
    // The custom effect's levels 0, +1 and -1 take the group's first, second and third set.
    if (level == 0)
        return group;
    if (level == 1)
        return group + 1;
    if (level == -1)
        return group + 2;
    return -1;
}

// Effect 100 has no row here, even where the set choice accepts it.
int32_t qlCompactAmountRow(int32_t effect, int32_t level)
{
    if (effect < 0 || effect > kCustomEffect)
        return -1;
    if (effect == 3)
        return 5;
    if (effect != kCustomEffect || level == 0)
        return 7;
    return level == 1 ? 9 : level == -1 ? 2 : -1;
}

const qlApcParamSet* qlSelectApcParamsCompact(const qlcRawInfo* raw)
{
    return setOf(raw, false);
}

const qlApcParamSet* qlSelectApcParamsCompact100(const qlcRawInfo* raw)
{
    return setOf(raw, true);
}

int32_t qlGetSharpnessAmountCompact(int32_t* first, int32_t* second, const qlcRawInfo* raw)
{
    if (!raw)
        return QL_RAW_BAD_SETTING;
    const qlcDevelopParams block = qlBodyOf(raw);
    const int32_t row = qlCompactAmountRow(block.effect, block.sharpness);
    if (row < 0)
        return QL_RAW_BAD_SETTING;
    qlSharpnessAmountRow r;
    // Copied out rather than cast, so the row's place in the table needs no alignment.
    std::memcpy(&r, reinterpret_cast<const uint8_t*>(raw->context.developTable) + QL_FIRST_AMOUNT_ROW +
                        row * QL_AMOUNT_ROW_BYTES,
                sizeof r);
    // The level stands where the reference's sharpness does for the code-19 amounts at full size.
    return qlSharpnessAmountOfRow(r, block.sharpness, codeOf(raw), qlRequestOf(raw).scale, first, second);
}

const qlSharpeningRules kCompactSharpening = {&qlSelectApcParamsCompact, &qlGetSharpnessAmountCompact, true};
