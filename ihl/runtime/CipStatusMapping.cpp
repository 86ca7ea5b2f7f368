/*
 * Turns a client stream status into a component result: a zero low half is success, one span of
 * full values is a general failure, and a table settles the rest, falling back to that general
 * failure for statuses it does not list.
 */
#include "CipStatusMapping.h"

namespace {

struct StatusRange {
    uint32_t first;
    uint32_t last;
    uint32_t result;  // result for `first`; the range counts up from it
    bool countsUp;
};

const StatusRange kRanges[] = {
    {1, 1, 0x80000002, false},   {3, 3, 0x80000040, false},  {4, 4, 0x80000041, false},
    {5, 11, 0x80000003, true},   {32, 46, 0x80000060, true}, {80, 80, 0x80000081, false},
    {81, 81, 0x80000080, false}, {96, 96, 0x80000010, false}, {102, 102, 0x80000010, false},
    {97, 97, 0x80000011, false}, {98, 98, 0x80000012, false}, {101, 101, 0x80000012, false},
    {99, 100, 0x80000013, false},
};

constexpr uint32_t kOtherFailure = 0x80000001;

}  // namespace

CipResult CipResultFromStreamStatus(qllStatus status)
{
    const uint32_t bits = static_cast<uint32_t>(status);
    const uint32_t low = bits & 0xFFFF;
    if (low == 0)
        return 0;
    // Must come before the table, whose rows would otherwise claim the low halves 3 to 9.
    if (bits >= 0x06000002 && bits <= 0x06000009)
        return CipResultOf(kOtherFailure);
    // Status 7 lies in 5 to 11, so it gives 0x80000003 + 2 = 0x80000005.
    for (const StatusRange& range : kRanges)
        if (low >= range.first && low <= range.last)
            return CipResultOf(range.countsUp ? range.result + (low - range.first) : range.result);
    return CipResultOf(kOtherFailure);
}
