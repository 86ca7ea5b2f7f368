// The first line's reference words of its develop parameter table: the framework stages'
// words and the colour, luminance and sharpening sections. The modules of its line whose tables
// carry the same tuning take them from here.
#pragma once

#include <array>
#include <cstddef>

#include "firstline/qlFirstLineColourWords.h"
#include "firstline/qlFirstLineDetailWords.h"
#include "qlRawModProfile.h"

namespace firstline {

// The words the framework's stages read, with the values both codecs share; the rest of the
// reference tables is zero.
constexpr qlTableWord kFrameworkWords[] = {
    {4, 1},     // colour low-pass kernel choice
    {8, 1},     // green exchange of the colour differences on
    {11, 384},  // green exchange threshold
    {12, 7},    // A-filter weight ramp shift
    {13, 31},   // A-filter weight threshold
    {14, 0},    // A-filter level scaling on
    {15, 5},    // demosaicing weight ramp shift
    {16, 16},   // demosaicing weight threshold
    {17, 0},    // demosaicing level scaling on
    {34, 817},  // horizontal green kernel
    {35, 28},   // first vertical green low-pass kernel
    {36, 58},   // second vertical green low-pass kernel
};

constexpr auto kColourWords = makeColourWords();
constexpr auto kDetailWordSet = makeDetailWords();

constexpr size_t kFrameworkWordCount = sizeof kFrameworkWords / sizeof kFrameworkWords[0];

constexpr size_t kReferenceWordCount = kFrameworkWordCount + kColourWords.size() + kDetailWordSet.size();

constexpr std::array<qlTableWord, kReferenceWordCount> makeReferenceWords()
{
    std::array<qlTableWord, kReferenceWordCount> out{};
    size_t n = 0;
    for (const qlTableWord& w : kFrameworkWords)
        out[n++] = w;
    for (const qlTableWord& w : kColourWords)
        out[n++] = w;
    for (const qlTableWord& w : kDetailWordSet)
        out[n++] = w;
    return out;
}

// The reference words themselves, of every table of the line.
inline constexpr auto kReferenceWords = makeReferenceWords();

}  // namespace firstline
