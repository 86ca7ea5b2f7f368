// The words of the EC137 develop table (id 311) that differ from the EC140 reference words: its
// sharpening sets, the curve and detail record of the second luminance aperture stage and the
// sharpness amount rows. Everything else the two tables share.
#pragma once

#include <array>
#include <cstddef>

#include "qlRawModProfile.h"

namespace ec137 {

// In every set: the coring level of the second horizontal curve (10 in the sets for sharpness
// 0 to 2), that of the combined-detail curve (42 there), the A-filter curve no stage reads, and
// the brightness gain curve as level and slope pairs from brightness 0 up.
constexpr int16_t kSecondHorizontalCoring = 5, kSecondHorizontalCoringLow = 10;
constexpr int16_t kCombinedCoring = 17, kCombinedCoringLow = 42;
constexpr std::array<int16_t, 8> kAFilterCurve = {5, 4, 10, 5, 5, 45, 8, 27};
constexpr std::array<int16_t, 8> kBrightnessPairs = {30, 11, 52, 12, 88, 5, 108, 4};

// The second luminance aperture stage: its gain curve (byte 3032) and its detail record (3048).
constexpr std::array<int16_t, 21> kLuminanceApertureWords = {5,   7,  10, 9,  9, 30, 8, 31, 480, 27, 10,
                                                             2,   1,  3,  0,  240, 95, 15, 0, 0, 128};

// First amounts at full size, 2048, 1024 and 512 by sharpness; the second amounts are the
// reference's 32.
constexpr int16_t kFirstAmounts[11][4] = {
    {0, 0, 0, 0},     {48, 16, 5, 3},    {96, 32, 10, 6},    {56, 44, 13, 8},   {80, 64, 19, 12}, {96, 76, 23, 14},
    {112, 89, 27, 17}, {128, 102, 31, 19}, {147, 117, 35, 22}, {166, 132, 40, 25}, {215, 172, 52, 32},
};

constexpr size_t kSetWords = 2 + kAFilterCurve.size() + kBrightnessPairs.size();
constexpr size_t kTableWordCount = 16 * kSetWords + kLuminanceApertureWords.size() + 11 * 4;

constexpr std::array<qlTableWord, kTableWordCount> makeTableWords()
{
    std::array<qlTableWord, kTableWordCount> out{};
    size_t n = 0;
    const auto at = [&](uint32_t byteOffset, int16_t value) { out[n++] = {uint16_t(byteOffset / 2), uint16_t(value)}; };
    for (uint32_t k = 0; k < 16; ++k) {
        const uint32_t set = 74 + 184 * k;
        const bool low = k % 4 == 2;
        at(set + 2 * 18, low ? kSecondHorizontalCoringLow : kSecondHorizontalCoring);
        at(set + 2 * 34, low ? kCombinedCoringLow : kCombinedCoring);
        for (size_t i = 0; i < 8; ++i) {
            at(set + 2 * (42 + i), kAFilterCurve[i]);
            at(set + 2 * (79 + i), kBrightnessPairs[i]);
        }
    }
    for (size_t i = 0; i < kLuminanceApertureWords.size(); ++i)
        at(3032 + 2 * i, kLuminanceApertureWords[i]);
    for (uint32_t level = 0; level < 11; ++level)
        for (uint32_t s = 0; s < 4; ++s)
            at(5576 + 16 * level + 4 * s, kFirstAmounts[level][s]);
    return out;
}

inline constexpr auto kTableWords = makeTableWords();

}  // namespace ec137
