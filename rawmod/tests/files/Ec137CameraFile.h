// EC137 camera files of the fixture kit, for the module's own tests and for the libraries above
// it: the file description of the EC137 sensor (its develop table of 5752 bytes as the camera's
// words, its white sample, its matrix option at capture, no camera-information record), scrambled
// with the module's key, with an AWB block of the kit's simple camera over the whole plane.
#pragma once

#include <cstdint>
#include <vector>

#include "RawMosaic.h"
#include "VkfRawFile.h"

namespace rawtest {

// Sensor record words (17: size, width, height, two words, active area, optical-black strip,
// four words) of the EC137 sensor.
extern const std::vector<uint16_t> kEc137Sensor;

qltest::VkfRawLayout ec137FileLayout();
qltest::MosaicOptions ec137Mosaic();

// The file of a camera: the description with the embedded 640 x 480 preview and 160 x 120
// thumbnail of the mosaic's scene, and the mosaic.
qltest::Bytes ec137CameraFile(qltest::VkfRawLayout desc, const qltest::MosaicOptions& mosaic);

}  // namespace rawtest
