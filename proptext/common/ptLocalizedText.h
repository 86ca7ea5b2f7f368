// The localized strings table of a property-string bundle: Resources/<language>.lproj/
// Localizable.strings of the loaded bundle with a given identifier, lines of "key" = "text";
// (C comments allowed), keyed here by the decimal string id.
#pragma once

#include <stdint.h>

#include <string>
#include <unordered_map>

namespace pt {

using StringsMap = std::unordered_map<int32_t, std::string>;

// False on a malformed table; the entries read up to the fault are kept.
bool parseStringsTable(const std::string& text, StringsMap& out);

// The table of the bundle this code was loaded from, read once, when that bundle has the
// identifier; null otherwise (code linked into a program, or another bundle).
const StringsMap* bundleStrings(const char* identifier);

// Copies text into buffer: cleared first, at most size - 1 bytes, always terminated; nothing for
// a null buffer or a size below 1. Returns the length written.
int32_t fillBuffer(char* buffer, int32_t size, const std::string& text);

}  // namespace pt
