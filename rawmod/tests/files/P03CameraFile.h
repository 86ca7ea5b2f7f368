// EC119 and EC121 camera files of the fixture kit: the VKF heap file of the EC140 kind with the
// develop-information values these cameras write (their 2376 x 1728 frame with the 2272 x 1704
// active area, the white sample's corner and bits) and the camera table of their generation.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "RawMosaic.h"
#include "VkfRawFile.h"

namespace rawtest {

// Sensor record words of both codecs: the area 32..2303 by 14..1717 of a 2376 x 1728 frame, the
// optical-black strip 2340..2343 at the frame's right edge.
extern const std::vector<uint16_t> kP03Sensor;

// The file description of a codec (0x1190000 or 0x1210000); sensor may be a smaller record of
// the same kind for fast tests (the image is then its active area).
qltest::VkfRawLayout p03FileLayout(uint32_t codecId, const std::vector<uint16_t>& sensor = kP03Sensor);
qltest::MosaicOptions p03Mosaic(const std::vector<uint16_t>& sensor = kP03Sensor);

// The camera's white sample: an 8 x 8 patch of a grey at level (0 ... 1 of the 12-bit range above
// the black level) seen through the red, green and blue response, packed four 12-bit samples to
// three words, eight rows of six words, scrambled by the cameras' white-sample key; its black
// levels are the mosaic's.
void p03PutWhiteSample(qltest::VkfRawLayout& desc, const qltest::MosaicOptions& mosaic, double level);

}  // namespace rawtest
