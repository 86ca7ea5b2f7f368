/*
 * Turns a record's ISO value and white-balance word into an optional text or code, where an empty
 * result means there is nothing to show.
 */
#include "pbItemRules.h"

#include <cstdio>

#include "pbLocalizedText.h"
#include "ptSetterTexts.h"

namespace ptb {

std::optional<std::string> isoText(uint32_t fromProp0A, uint32_t value, const char* format)
{
    if (fromProp0A == 1)
        return pt::cameraIsoText(value, format, nullptr, pt::localizedText(lookupLocalizedText, 10511, 16));
    if (value == 0xFFFF)
        return std::nullopt;
    char text[32];
    std::snprintf(text, sizeof text, format, static_cast<int>(value));
    return std::string(text);
}

std::optional<int32_t> whiteBalanceCode(uint16_t a)
{
    if (a <= 4095)
        return std::nullopt;
    switch (a & 0xF000) {
    case 0x1000: return 0;
    case 0x2000: return 20;
    // The low twelve bits are the code itself: 0x3064 gives 100, while 0x3000 has none and gives
    // 65535.
    case 0x3000: return (a & 0xFFF) != 0 ? (a & 0xFFF) : 65535;
    case 0x4000: return 40;
    default: return 65535;
    }
}

}  // namespace ptb
