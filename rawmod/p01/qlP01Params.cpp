/*
 * Compares two parameter blocks on local copies, so the caller's blocks stay unchanged. Parts that
 * do not count are made equal or cleared first, then the bodies are compared byte for byte.
 */
#include "qlP01Params.h"

#include <cstring>

namespace p01 {

namespace {

void clearUnusedWbData(uint8_t* block)
{
    int16_t mode = 0;
    std::memcpy(&mode, block + kWbModeOffset, sizeof mode);
    if (mode != kWbModeClick && mode != kWbModeCustom)
        std::memset(block + kWbDataOffset, 0, kWbDataBytes);
}

}  // namespace

bool qlSameDevelopIgnoringTone(const uint8_t* block, const uint8_t* other)
{
    uint8_t a[kParamsBytes];
    uint8_t b[kParamsBytes];
    std::memcpy(a, block, kParamsBytes);
    std::memcpy(b, other, kParamsBytes);
    // The four curves end the block, 284 + 4 x 50 = 484, so copying to its end takes in nothing
    // else.
    std::memcpy(b + kToneSectionOffset, a + kToneSectionOffset, kParamsBytes - kToneSectionOffset);
    clearUnusedWbData(a);
    clearUnusedWbData(b);
    return std::memcmp(a + kParamsBodyOffset, b + kParamsBodyOffset, kParamsBytes - kParamsBodyOffset) == 0;
}

}  // namespace p01
