// Adjustment tables for the tests of the EC404_301 white-balance engine: the words given by byte
// offset, every other word 0; loaded into the engine after a reset when a test needs it there.
#pragma once

#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "AWBadj.h"
#include "AwbDevelop.h"

namespace p01test {

inline p01::AwbAdjustTable tableWith(std::initializer_list<std::pair<size_t, std::vector<int16_t>>> runs)
{
    p01::AwbAdjustTable t{};
    for (const auto& [at, words] : runs)
        for (size_t i = 0; i < words.size(); ++i)
            t.words[at / 2 + i] = words[i];
    return t;
}

inline void loadTable(std::initializer_list<std::pair<size_t, std::vector<int16_t>>> runs)
{
    const p01::AwbAdjustTable t = tableWith(runs);
    p01::VkfPlay_ResetWhiteBalance();
    p01::VkfPlay_LoadAdjustTable(reinterpret_cast<const uint8_t*>(t.words));
}

}  // namespace p01test
