/*
 * Overwrites the detail and brightness-gain words of each sharpening set in the caller's table;
 * words outside the listed records keep what they held.
 */
#include "qlCompactSharpeningSets.h"

#include <algorithm>
#include <initializer_list>

namespace compact {

namespace {

constexpr uint32_t kFirstSet = 74, kSetBytes = 184, kSets = 16;

// True for sets 2, 6, 10 and 14, the third of each group of four.
bool softSet(uint32_t k)
{
    return k % 4 == 2;
}

struct Record {
    uint32_t offset;  // in the set, bytes
    std::initializer_list<int16_t> base, soft;
};
const Record kRecords[] = {
    {20, {3, 4, 10, 5, 5, 45, 8, 27}, {8, 0, 20, 0, 0, 59, 0, 0}},     // horizontal detail, plane 0
    {36, {10, 4, 10, 5, 5, 16, 8, 9}, {3, 4, 10, 5, 5, 45, 8, 27}},    // plane 1
    {52, {16, 2, 16, 4, 3, 37, 8, 12}, {16, 2, 16, 4, 3, 37, 8, 12}},  // vertical detail
    {68, {13, 2, 28, 7, 2, 36, 8, 9}, {42, 0, 20, 0, 0, 37, 0, 0}},    // band detail
    {84, {0, 0, 150, 0, 0, 150, 0, 0}, {0, 0, 150, 0, 0, 150, 0, 0}},  // A-filter detail
    {158, {20, 12, 44, 8, 68, 5, 88, 4, 32}, {20, 12, 44, 8, 68, 5, 88, 4, 32}},  // brightness gain
};

}  // namespace

void qlPutSharpeningSets(uint16_t* table)
{
    for (uint32_t k = 0; k < kSets; ++k)
        for (const Record& r : kRecords) {
            const auto& words = softSet(k) ? r.soft : r.base;
            // Offsets count bytes and the table counts words, so they must be even: set 2's first
            // record starts at (74 + 368 + 20) / 2 = word 231.
            uint16_t* at = table + (kFirstSet + kSetBytes * k + r.offset) / 2;
            for (int16_t w : words)
                *at++ = uint16_t(w);
        }
}

}  // namespace compact
