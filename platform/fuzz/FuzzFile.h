// What the image fuzz targets share: the fuzzer's bytes as a file for the readers that
// open a path, and a decode limit far below the fuzzer's memory limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Writes the bytes to one file in a private folder of this process and gives its path.
const std::string& AsFile(const uint8_t* data, size_t size);

// Every target decodes under this limit, so that a picture the readers accept never
// comes near the fuzzer's own memory limit.
void LimitDecoding();

}  // namespace fuzz
