// A VKF file of the fixture kit's small sensor, 96 x 40 with a 64 x 32 active area: small
// enough to be mutated whole, and a RAW image the parameter calls can work on.
#pragma once

#include "ByteWriter.h"

namespace ihlfuzz {

qltest::Bytes SmallVkf();

}  // namespace ihlfuzz
