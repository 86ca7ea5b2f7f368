// The module of the 110, 111 and 112 codecs as data.
#pragma once

#include "qlRawModProfile.h"

extern const qlRawModProfile kP02Profile;

namespace p02 {

// The sensor records of the codecs: 0x1100000 and 0x1110000 share one, 0x1120000 has its own.
extern const qlcImgLayout kSensor110;
extern const qlcImgLayout kSensor112;

}  // namespace p02
