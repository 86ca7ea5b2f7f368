// The first line's built-in values of the colour, luminance and sharpening sections of its
// develop parameter table, as the reference words its tables are built from. Entries are by word
// (byte offset / 2); negative values are stored as their 16-bit pattern.
#pragma once

#include <array>
#include <cstddef>

#include "qlRawModProfile.h"

namespace firstline {

// A run of consecutive words starting at a byte offset.
struct WordRun {
    uint16_t byteOffset;
    std::array<int16_t, 16> values;
    uint8_t count;
};

// Chroma suppression, tone-curve segments, colour styles, offsets, compensation records, amount
// offsets: the values exactly as the module's tables carry them.
constexpr WordRun kColourRuns[] = {
    // Chroma suppression: dark curve type, slope codes, knee from the table, knee switch, ramps.
    {4500, {3, 1, 8, 11, 65, 0, 1023, 0}, 8},
    {4516, {560, 400, 4, 8, 12, 75}, 6},
    {4528, {900, 710, 6, 7, 6, 116}, 6},
    {4540, {750, 650, 4, 6, 6, 105}, 6},
    {4560, {32, 32, 32, 1}, 4},
    // Tone curve: lower bound, nine segments {e, g, f, h, d, c} and their boundaries.
    {4380, {-128, -47, 189, 3, 0, 0, 0, 92}, 8},
    {4396, {0, 195, 31, 0, 0, 0}, 6},
    {4408, {39, 479, -80, 0, 1, 0}, 6},
    {4420, {98, 552, -62, 0, 2, 0}, 6},
    {4432, {147, 328, -20, 0, 2, 0}, 6},
    {4444, {193, 427, -27, 0, 3, 0, 1330}, 7},
    {4458, {232, 26, 1, 0, 0, 0, 1500}, 7},
    {4472, {241, 224, -13, 0, 3, 0, 1800}, 7},
    {4486, {255, 65, -2, 0, 2, 0}, 6},
    // Colour-style records 0 ... 15.
    {4570, {165, 8, 15, 60, 165, 85, 23, 1, 155, 8, 15, 60, 150, 85, 23, 1}, 16},
    {4602, {140, 8, 15, 60, 130, 85, 23, 1, 120, 8, 15, 60, 110, 85, 26, 1}, 16},
    {4634, {100, 4, 9, 60, 90, 85, 10, 1, 80, 4, 9, 60, 70, 85, 15, 1}, 16},
    {4666, {190, 8, 15, 60, 190, 85, 23, 1, 220, 8, 15, 60, 210, 85, 23, 1}, 16},
    {4698, {240, 8, 15, 60, 230, 85, 23, 1, 260, 8, 15, 60, 250, 85, 23, 1}, 16},
    {4730, {280, 8, 15, 60, 270, 85, 23, 1, 220, 8, 15, 60, 210, 85, 23, 1}, 16},
    {4762, {140, 8, 15, 60, 130, 85, 23, 1, 165, 8, 15, 60, 165, 85, 23, 1}, 16},
    {4794, {180, 8, 15, 60, 170, 85, 23, 1, 0, 8, 11, 255, 0, 255, 0, 0}, 16},
    // Channel offsets (normal, then colour effect 4) and the hue mixing words of effect 4.
    {4826, {64, 64, 64, 64, 160, 255, 0, 0, 0, 0}, 10},
    // Pedestal offsets of the luminance mixing, normal and for colour effect 4.
    {4846, {512, 512, 512}, 3},
    {4860, {384, 384, 384}, 3},
    {5284, {86, 131, 40}, 3},
    // Pre-mix detail gain and reduction.
    {60, {5, 0}, 2},
    // Luminance compensation records.
    {4874, {3, 50, 31, 13, 2, 0, 3, 50, 6, 13, 5, 1}, 12},
    {4898, {3, 50, 31, 13, 2, 0, 3, 50, 6, 13, 5, 1}, 12},
    {4922, {3, 50, 50, 14, 9, 2, 3, 50, 0, 4, 3, 2}, 12},
    {5138, {3, 50, 50, 14, 9, 2, 3, 50, 6, 6, 5, 2}, 12},
    {5162, {3, 50, 31, 13, 2, 0, 3, 50, 6, 13, 5, 1}, 12},
    {5186, {3, 50, 31, 13, 2, 0, 3, 50, 6, 13, 5, 1}, 12},
    // Full-size amount offsets by shot word 10 (one every 4 bytes).
    {5754, {0}, 1}, {5758, {0}, 1}, {5762, {0}, 1}, {5766, {0}, 1}, {5770, {0}, 1},
    {5774, {0}, 1}, {5778, {0}, 1}, {5782, {8}, 1}, {5786, {32}, 1},
};

// The mix-curve set of colour effect 0; the module uses the same curve in all sixteen slots.
constexpr std::array<int16_t, 38> kMixCurveSet = {92, 0, 415, -111, 0, 0, 60, 506, -97, 1, 0, 120, 524, -51, 2,
                                                  0, 168, 339, -33, 2, 0, 210, 311, -19, 3, 0, 1340, 239, 153, -12,
                                                  3, 0, 1600, 247, 46, 0, 0, 1};
constexpr uint16_t kFirstMixSet = 3100;
constexpr uint16_t kMixSetBytes = 80;
constexpr int kMixSets = 16;

// Sharpening parameter set 0 (92 words); the sixteen sets differ from it in a few words.
constexpr std::array<int16_t, 92> kApcSet0 = {
    1, 11, 2048, 5, 6, 0, 0, 2, 4, 1,                 // +0 ... +18
    5, 4, 10, 5, 5, 45, 8, 27,                        // +20 curve of the first horizontal plane
    8, 4, 10, 5, 5, 16, 8, 9,                         // +36 curve of the second horizontal plane
    16, 2, 16, 4, 3, 37, 8, 12,                       // +52 vertical curve
    15, 2, 28, 7, 2, 36, 8, 9,                        // +68 wide curve
    3, 8, 4, 4, 0, 4, 0, 4,                           // +84 A-filter curve
    550, 31, 9, 1, 1, 3, 0, 245, 82, 0, 2, 0, 128,    // +100 first brightness gain record
    480, 27, 10, 2, 1, 3, 0, 240, 95, 15, 0, 0, 128,  // +126 second brightness gain record
    1, 2, 0,                                          // +152
    48, 18, 121, 93, 5, 7, 15, 15, 32,                // +158 brightness gain curve
    1, 255, 2, 4,                                     // +176 coring reduction
};
constexpr uint16_t kFirstApcSet = 74;
constexpr uint16_t kApcSetBytes = 184;
// Variant 2 of every group replaces three curves.
constexpr std::array<int16_t, 8> kVariant2Curve20 = {8, 0, 20, 0, 0, 59, 0, 0};
constexpr std::array<int16_t, 8> kVariant2Curve36 = {3, 4, 10, 5, 5, 45, 8, 27};
constexpr std::array<int16_t, 8> kVariant2Curve68 = {42, 0, 20, 0, 0, 37, 0, 0};
// The codec with table id 312 has its own first four words of the brightness gain curve.
constexpr std::array<int16_t, 4> kCurve158Of312 = {42, 12, 115, 87};

// First amounts of the sharpness rows at full size, 2048, 1024 and 512; every second amount is 32.
constexpr int16_t kFirstAmounts[11][4] = {
    {20, 16, 5, 3},    {36, 28, 9, 5},     {50, 40, 12, 8},    {68, 54, 16, 10},  {82, 65, 20, 12},
    {96, 76, 23, 14},  {112, 89, 27, 17},  {128, 102, 31, 19}, {147, 117, 35, 22}, {166, 132, 40, 25},
    {187, 149, 45, 28},
};
constexpr uint16_t kFirstAmountRow = 5576;

constexpr size_t kRunWords()
{
    size_t n = 0;
    for (const WordRun& r : kColourRuns)
        n += r.count;
    return n;
}

constexpr size_t kColourWordCount = kRunWords() + kMixSets * kMixCurveSet.size() + 16 * kApcSet0.size() + 11 * 8;

constexpr std::array<qlTableWord, kColourWordCount> makeColourWords()
{
    std::array<qlTableWord, kColourWordCount> out{};
    size_t n = 0;
    const auto put = [&](uint32_t byteOffset, int16_t value) { out[n++] = {uint16_t(byteOffset / 2), uint16_t(value)}; };
    for (const WordRun& r : kColourRuns)
        for (int i = 0; i < r.count; ++i)
            put(r.byteOffset + 2u * i, r.values[size_t(i)]);
    for (int s = 0; s < kMixSets; ++s)
        for (size_t i = 0; i < kMixCurveSet.size(); ++i)
            put(kFirstMixSet + kMixSetBytes * s + 2 * i, kMixCurveSet[i]);
    for (int k = 0; k < 16; ++k) {
        const int g = k / 4, j = k % 4;
        std::array<int16_t, 92> set = kApcSet0;
        set[62] = set[75] = int16_t(j == 0 ? 128 - 16 * g : j == 1 ? 166 - 16 * g : 96 - 16 * g);
        set[87] = int16_t(32 + 10 * g);
        if (j == 2)
            for (size_t i = 0; i < 8; ++i) {
                set[10 + i] = kVariant2Curve20[i];
                set[18 + i] = kVariant2Curve36[i];
                set[34 + i] = kVariant2Curve68[i];
            }
        for (size_t i = 0; i < set.size(); ++i)
            put(kFirstApcSet + kApcSetBytes * k + 2 * i, set[i]);
    }
    for (int row = 0; row < 11; ++row)
        for (int s = 0; s < 4; ++s) {
            put(kFirstAmountRow + 16 * row + 4 * s, kFirstAmounts[row][s]);
            put(kFirstAmountRow + 16 * row + 4 * s + 2, 32);
        }
    return out;
}

// The words of the 312 table that differ from the 320 table.
constexpr std::array<qlTableWord, 16 * 4> makeWordsOf312()
{
    std::array<qlTableWord, 16 * 4> out{};
    size_t n = 0;
    for (int k = 0; k < 16; ++k)
        for (size_t i = 0; i < 4; ++i)
            out[n++] = {uint16_t((kFirstApcSet + kApcSetBytes * k + 158 + 2 * i) / 2), uint16_t(kCurve158Of312[i])};
    return out;
}

}  // namespace firstline
