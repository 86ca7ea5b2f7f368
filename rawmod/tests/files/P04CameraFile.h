// EC131 and EC129 camera files of the fixture kit: the VKF heap file of the EC140 kind with the
// develop-information values these cameras write (their 2672 x 1968 frame with the 2592 x 1944
// active area, the white sample's place and size) and their 4470-byte parameter table.
#pragma once

#include <cstdint>
#include <vector>

#include "RawMosaic.h"
#include "VkfRawFile.h"

namespace rawtest {

// Sensor record words of both codecs: the area 24..2615 by 14..1957 of a 2672 x 1968 frame, the
// optical-black strip 2640..2643 right of it.
extern const std::vector<uint16_t> kP04Sensor;

// The file description of a codec (0x1310000 or 0x1290000).
qltest::VkfRawLayout p04FileLayout(uint32_t codecId);
qltest::MosaicOptions p04Mosaic();

}  // namespace rawtest
