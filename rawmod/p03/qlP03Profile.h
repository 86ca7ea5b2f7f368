// The module of the EC119 and EC121 codecs as data: both codecs share one sensor, one table
// format and one graph.
#pragma once

#include "qlRawModProfile.h"

const qlRawModProfile& qlP03Profile();

namespace p03 {

// The sensor record every file of the two codecs carries.
extern const qlcImgLayout kSensor;

}  // namespace p03
