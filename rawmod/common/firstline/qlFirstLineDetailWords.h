// The first line's built-in values of the luminance detail and noise-reduction sections of its
// develop parameter table (the same for both codecs), as reference words by word index.
#pragma once

#include <array>
#include <cstddef>

#include "qlRawModProfile.h"

namespace firstline {

// Excess gain, main-sharpening gain, the knee (x1, y1, x2, y2), the curve record of the chain
// and its brightness gain record.
constexpr uint16_t kFirstDetailWord = 3020;
constexpr std::array<int16_t, 27> kDetailWords = {768, 1024, 256, 0, 2048, 819,
                                                  10, 9, 8, 9, 12, 10, 8, 12,
                                                  440, 27, 7, 2, 1, 3, 0, 200, 95, 15, 0, 0, 128};

// One noise-reduction row per level; level n has strength n, level 0 is switched off.
constexpr uint16_t kFirstNoiseRow = 5290;
constexpr uint16_t kNoiseRowBytes = 26;
constexpr int kNoiseLevels = 11;

constexpr std::array<int16_t, 13> noiseRow(int level)
{
    const int16_t on = level == 0 ? 0 : 1;
    return {on, 5, 100, 380, on, 17, 17, int16_t(level == 0 ? 4096 : 1024), 100, 180, 140, 220, int16_t(level)};
}

constexpr size_t kDetailWordCount = kDetailWords.size() + kNoiseLevels * 13;

constexpr std::array<qlTableWord, kDetailWordCount> makeDetailWords()
{
    std::array<qlTableWord, kDetailWordCount> out{};
    size_t n = 0;
    for (size_t i = 0; i < kDetailWords.size(); ++i)
        out[n++] = {uint16_t((kFirstDetailWord + 2 * i) / 2), uint16_t(kDetailWords[i])};
    for (int level = 0; level < kNoiseLevels; ++level) {
        const std::array<int16_t, 13> row = noiseRow(level);
        for (size_t i = 0; i < row.size(); ++i)
            out[n++] = {uint16_t((kFirstNoiseRow + kNoiseRowBytes * level + 2 * i) / 2), uint16_t(row[i])};
    }
    return out;
}

}  // namespace firstline
