// The develop record that cameras of the 110, 111 and 112 codecs write: 5788 bytes whose first
// 982 tune the module's stages, one set of entries for each of the three sharpness, tone and
// colour settings (-1, 0, +1); the rest zero.
#pragma once

#include "VkfHeapWriter.h"

namespace rawtest {

qltest::Bytes p02CameraTuning();

}  // namespace rawtest
