// The values every file of the later compact generation carries, as the create checks them: a
// module's list starts with the record's version and the image's aspect, depth and kind, which
// both modules check first, followed by its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "firstline/qlFirstLineDevelopInfo.h"
#include "qlRawModProfile.h"

inline constexpr std::size_t kCompactLeadingFixedValues = 7;

// The leading checks, then the module's own, in that order; a float compares by its bits, so a
// NaN never passes.
template <std::size_t N>
constexpr std::array<qlFixedValue, kCompactLeadingFixedValues + N> qlCompactFixedValues(
    const qlFixedValue (&own)[N])
{
    using Info = firstline::qlVKFdevelopInfo;
    using V = qlFixedValue;
    constexpr uint32_t kTen = 0x41200000;  // 10.0f
    constexpr uint32_t kOne = 0x3F800000;  // 1.0f
    std::array<qlFixedValue, kCompactLeadingFixedValues + N> all = {{
        {0x1803, uint16_t(offsetof(Info, version)), 0, V::U32, V::Equal, 0x20001},
        {0x1803, uint16_t(offsetof(Info, version)), 1, V::F32, V::Equal, kTen},
        {0x1810, uint16_t(offsetof(Info, image)), 2, V::F32, V::Equal, kOne},
        {0x1810, uint16_t(offsetof(Info, image)), 4, V::U32, V::Equal, 8},
        {0x1810, uint16_t(offsetof(Info, image)), 5, V::U32, V::Equal, 24},
        {0x1810, uint16_t(offsetof(Info, image)), 6, V::U32, V::Equal, 257},
        {0x100a, uint16_t(offsetof(Info, r100a)), 0, V::U16, V::Equal, 0},
    }};
    for (std::size_t k = 0; k < N; ++k)
        all[kCompactLeadingFixedValues + k] = own[k];
    return all;
}
