// The second line's localized lookup: a missing key gives one blank, a missing bundle 96.
#pragma once

#include <stdint.h>

namespace ptb {

constexpr const char* kBundleIdentifier = "com.orvan.proptextB";

int32_t lookupLocalizedText(int32_t id, char* buffer, int32_t size);

}  // namespace ptb
