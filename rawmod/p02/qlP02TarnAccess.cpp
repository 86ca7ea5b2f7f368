/*
 * Turns a three-level setting into a place in the tuning record and reads signed 16-bit words
 * there. qlTarnSetting copies the setting out of the develop block by byte offset, qlTarnSetOffset
 * maps it to the start of a set, and qlTarnWord fetches single words. The set offset is written
 * only when the setting is valid.
 */
#include "qlP02TarnAccess.h"

#include <cstring>

#include "qlP02DevelopSteps.h"
#include "qlRawModStatus.h"

namespace p02 {

namespace {

constexpr int32_t kFirstApertureSet = 68;
constexpr int32_t kApertureSetBytes = 114;

}  // namespace

int32_t qlTarnSetting(const qlcDevelopParams& block, int32_t blockOffset, int32_t* setting)
{
    std::memcpy(setting, reinterpret_cast<const uint8_t*>(&block) + blockOffset, sizeof *setting);
    return *setting >= -1 && *setting <= 1 ? 0 : QL_RAW_BAD_SETTING;
}

int32_t qlTarnSetOffset(const qlcDevelopParams& block, int32_t blockOffset, int32_t base, int32_t stride,
                        int32_t* offset)
{
    int32_t setting = 0;
    if (const int32_t s = qlTarnSetting(block, blockOffset, &setting))
        return s;
    *offset = base + stride * (setting + 1);
    return 0;
}

int16_t qlTarnWord(const qlcRawInfo* raw, int32_t offset)
{
    const auto* state = raw ? dynamic_cast<const qlP02State*>(raw->moduleState.get()) : nullptr;
    // The last readable word starts two bytes before the record's end; a refused read looks the
    // same as a stored 0.
    if (!state || offset < 0 || offset + 2 > int32_t(kImageProcParamsBytes))
        return 0;
    int16_t v;
    std::memcpy(&v, state->imageProcParams + offset, sizeof v);
    return v;
}

int32_t qlApertureSet(const qlcRawInfo* raw, int32_t* offset)
{
    // Setting 0 gives 68 + 114 x 1 = 182.
    return qlTarnSetOffset(qlBodyOf(raw), kSharpnessSetting, kFirstApertureSet, kApertureSetBytes, offset);
}

}  // namespace p02
