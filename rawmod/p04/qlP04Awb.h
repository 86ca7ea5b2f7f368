// The white balance of the EC131 and EC129 codecs: the library of the compact generation read
// through these cameras' 863-word adjustment table, with the ways their library decides apart
// from the EC119_121 module's.
#pragma once

#include "awb/AwbGeneration.h"
#include "develop/qlWhiteBalanceLibrary.h"

namespace p04 {

// The words of the camera's adjustment table at the start of its AWB block.
constexpr int kAwbTableWords = 863;

extern const AwbGeneration kAwbGeneration;
extern const qlWhiteBalanceLibrary& kWhiteBalance;

}  // namespace p04
