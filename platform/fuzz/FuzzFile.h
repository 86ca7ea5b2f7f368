// What the image fuzz targets share: the fuzzer's bytes as a file for the readers that
// open a path, and the decode limit a user has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Writes the bytes to one file in a private folder of this process and gives its path.
const std::string& AsFile(const uint8_t* data, size_t size);

// Every target decodes under the machine's own limit, as the programs do, so that a small
// file that makes a reader take much memory or time is found by the fuzzer's limits on
// them (fuzz/run) rather than hidden by a low decode limit.
void LimitDecoding();

}  // namespace fuzz
