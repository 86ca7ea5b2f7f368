// Saving edited pixels as an image file that keeps the camera information and the rating of
// its source, through a temporary file beside the destination.
#pragma once

#include <stdint.h>

#include <vector>

#include "ihlDevelopApi.h"

namespace ihl {

int32_t SaveImage(const char* source, const ihl_PixelRecord* main, const ihl_PixelRecord* thumbnail,
                  const ihl_SaveSettings* settings, const char* text, qlRuntimeTypeProperty* const* extra,
                  const char* destination);

// The property records a save hands to the conversion, in their order, and the source's
// properties it leaves out (ended by 0).
std::vector<std::vector<uint8_t>> SaveRecords(const ihl_PixelRecord& thumbnail, const ihl_SaveSettings& settings,
                                              const char* text);
std::vector<uint16_t> SaveLeaveOut(const ihl_SaveSettings& settings);

}  // namespace ihl
