// The module of the EC119 and EC121 codecs as data: both codecs share one sensor, one table
// format and one graph.
#pragma once

#include "awb/AwbGeneration.h"
#include "qlRawModProfile.h"

const qlRawModProfile& qlP03Profile();

namespace p03 {

// The sensor record every file of the two codecs carries.
extern const qlcImgLayout kSensor;
// The white-balance library's generation of the two codecs.
extern const AwbGeneration kAwbGeneration;

}  // namespace p03
