// Status codes of the second line's develop library. Its own codes leave the exports ORed with
// kLibraryBase; a few exports answer the plain small codes; the parse library's results pass
// unchanged.
#pragma once

#include <cstdint>

namespace devlibb {

constexpr int32_t kOk = 0;
constexpr int32_t kLibraryBase = 0x5000000;
constexpr int32_t kMissing = 10;          // an outside bundle or function is missing
constexpr int32_t kNotSupported = 7;
constexpr int32_t kNoMemory = 3;
constexpr int32_t kNoWorkStream = 2;
constexpr int32_t kBadValue = 96;
constexpr int32_t kNullObject = 97;
constexpr int32_t kBadArgument = 98;
constexpr int32_t kNoMemStream = 160;

constexpr int32_t kErrWorkStream = kLibraryBase | 0x02;
constexpr int32_t kErrNoMemory = kLibraryBase | 0x03;
constexpr int32_t kErrNotSupported = kLibraryBase | 0x07;
constexpr int32_t kErrSetsDiffer = kLibraryBase | 0x51;
constexpr int32_t kErrBadKind = kLibraryBase | 0x60;
constexpr int32_t kErrNullObject = kLibraryBase | 0x61;
constexpr int32_t kErrNullArgument = kLibraryBase | 0x62;
constexpr int32_t kErrStreamLacksCallback = kLibraryBase | 0x65;

// A nonzero code with the library's prefix.
constexpr int32_t Prefixed(int32_t status) { return status == 0 ? 0 : (status | kLibraryBase); }

}  // namespace devlibb
