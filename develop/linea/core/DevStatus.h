// Status words of the first line's develop library. Exports OR their codes with the library's
// prefix; a code that already carries a top byte keeps it.
#pragma once

#include <cstdint>

namespace devlib {

constexpr int32_t kPrefix = 0x05000000;

enum Code : int32_t {
    kOk = 0,
    kUnsupportedFormat = 1,
    kNoPropertyStream = 2,
    kNoMemory = 3,
    kNotSupported = 7,
    kMissing = 10,  // a bundle or a function of it was not found
    kNotRaw = 45,   // not a RAW file of the maker, or an inconsistent description
    kDifferent = 81,
    kBadValue = 96,
    kNullObject = 97,
    kBadArgument = 98,
};

// The code with the library's prefix; 0 stays 0 and a code with a top byte keeps its own.
constexpr int32_t Prefixed(int32_t code)
{
    if (code == 0)
        return 0;
    return (static_cast<uint32_t>(code) & 0xFF000000u) != 0 ? code : (code | kPrefix);
}

// Stores the code where the caller asked for one.
inline void SetStatus(int32_t* status, int32_t value)
{
    if (status != nullptr)
        *status = value;
}

// Argument codes of the exports.
constexpr int32_t kErrBadValue = kPrefix | 0x60;
constexpr int32_t kErrNullObject = kPrefix | 0x61;
constexpr int32_t kErrNullPointer = kPrefix | 0x62;

}  // namespace devlib
