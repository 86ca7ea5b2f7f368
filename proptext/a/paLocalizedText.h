// The first line's localized lookup: 0 found, 80 no such text (buffer untouched), 2 no bundle.
#pragma once

#include <stdint.h>

namespace pta {

constexpr const char* kBundleIdentifier = "com.orvan.proptextA";

int32_t lookupLocalizedText(int32_t id, char* buffer, int32_t size);

}  // namespace pta
