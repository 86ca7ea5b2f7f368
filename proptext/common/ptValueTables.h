// The tables behind the shutter and aperture texts and the model lists of the maker's cameras.
#pragma once

#include <stdint.h>

#include <span>

namespace pt {

struct ShutterRow {
    const char* padded;
    const char* plain;
    int16_t threshold;  // APEX shutter speed times 32: the row serves every value up to it
};

struct ApertureRow {
    const char* text;
    int16_t threshold;  // APEX aperture times 32
};

struct ApertureLimit {
    const char* model;
    int16_t limit;
    const char* text;
};

// The second line's 71 rows; the first line's table lacks the 1/300 row.
std::span<const ShutterRow> shutterTable();
std::span<const ShutterRow> firstLineShutterTable();
std::span<const ApertureRow> apertureTable();
std::span<const char* const> oldModels();
std::span<const ApertureLimit> apertureLimits();

// The word the maker's own model names begin with.
constexpr const char* kMakerWord = "Orvan";

}  // namespace pt
