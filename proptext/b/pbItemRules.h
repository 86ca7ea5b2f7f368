// Rules of the second line that its current and its older image-property setter both apply.
#pragma once

#include <stdint.h>

#include <optional>
#include <string>

namespace ptb {

// The ISO text: a camera code when the value came from property 0x0A, else the speed itself
// (none for 0xFFFF); format prints a speed.
std::optional<std::string> isoText(uint32_t fromProp0A, uint32_t value, const char* format);

// The white-balance code of property 0x10, whose upper four bits tell its kind; none below 4096.
std::optional<int32_t> whiteBalanceCode(uint16_t prop10Code);

}  // namespace ptb
