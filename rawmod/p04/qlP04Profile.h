// The module of the EC131 and EC129 codecs as data: both codecs share one sensor, one table
// format and one graph; their built-in tables differ in their id and version words alone.
#pragma once

#include "qlRawModProfile.h"

const qlRawModProfile& qlP04Profile();

namespace p04 {

constexpr uint32_t kEC131 = 0x1310000, kEC129 = 0x1290000;

// The sensor record every file of the two codecs carries.
extern const qlcImgLayout kSensor;

}  // namespace p04
