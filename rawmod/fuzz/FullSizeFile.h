// The full-size file the full-size fuzz target mutates, and how an input becomes a file: the
// input's first byte says which part of the file it replaces.
//   even: the develop information. The rest of the input stands in for everything after the
//         sensor data (the property heap with the develop table, the AWB block and the shot
//         values, and the heap's directory).
//   odd:  the coded sensor data. Bytes 1 to 4 are a little-endian offset into the coded data
//         (taken modulo its length); the rest of the input is written over the coded data from
//         there, never past its end. With bit 1 of the first byte set the file ends where those
//         bytes end, as a file cut short does.
#pragma once

#include <cstddef>
#include <cstdint>

#include "support/RawFixtures.h"

namespace rawfuzz {

struct FullSizeFile {
    const qltest::Bytes& bytes;  // the file as the fixture kit writes it for the EC140 sensor
    size_t codedStart;           // first byte of the coded sensor data
    size_t codedEnd;             // first byte after it, where the develop information starts
};

// The EC140 module's file.
const FullSizeFile& fullSizeFile();
// The kit's file of another module's profile, cut the same way.
FullSizeFile fullSizeFileOf(const rawtest::TestProfile& profile);

constexpr uint8_t kDevelopInformation = 0;
constexpr uint8_t kCodedData = 1;
constexpr uint8_t kCutShort = 2;

qltest::Bytes fileOfInput(const uint8_t* data, size_t size);
qltest::Bytes fileOfInput(const FullSizeFile& full, const uint8_t* data, size_t size);

}  // namespace rawfuzz
