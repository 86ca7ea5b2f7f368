// Conventions shared by every component interface: signed 32-bit results (negative = failure),
// 16-byte interface identifiers compared as four 32-bit words, and the runtime's own results.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using CipResult = int32_t;

constexpr bool CipSucceeded(CipResult result)
{
    return result >= 0;
}

constexpr CipResult CipResultOf(uint32_t bits)
{
    return static_cast<CipResult>(bits);
}

inline constexpr CipResult kCipNotImplemented = CipResultOf(0x80100005);
inline constexpr CipResult kCipCannotOpenBundle = CipResultOf(0x80100008);
inline constexpr CipResult kCipStreamLacksOperation = CipResultOf(0x8010000A);
inline constexpr CipResult kCipNoInterface = CipResultOf(0x8010000F);
inline constexpr CipResult kCipEmptyName = CipResultOf(0x80100010);
inline constexpr CipResult kCipNullArgument = CipResultOf(0x80100012);
inline constexpr CipResult kCipOutOfMemory = CipResultOf(0x80100040);

struct CipGUID {
    uint32_t words[4];

    friend bool operator==(const CipGUID& a, const CipGUID& b)
    {
        return a.words[0] == b.words[0] && a.words[1] == b.words[1] && a.words[2] == b.words[2] &&
               a.words[3] == b.words[3];
    }
};

inline constexpr CipGUID kIID_CipUnknown_i{{0x01050920, 0x00000000, 0x00000000, 0x01000000}};
inline constexpr CipGUID kIID_CipStream_i{{0x4CF37F9A, 0x0245988D, 0x920C7CB0, 0x723C0134}};

// Marks a programming error that no path of the system reaches; it stops the process with the
// condition's text rather than run on with a broken object.
#define CIP_ASSERT(condition, text)                                       \
    do {                                                                  \
        if (!(condition)) {                                               \
            std::fprintf(stderr, "component runtime: %s\n", text);       \
            std::abort();                                                 \
        }                                                                 \
    } while (0)
