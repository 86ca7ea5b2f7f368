// EC140 camera files of the fixture kit for tests beyond the module's own: the file description
// of a sensor with the camera's develop table, the module's scramble key and an AWB block of the
// kit's simple camera, so that the parse library, the develop library and the module all accept it.
#pragma once

#include <cstdint>
#include <vector>

#include "RawMosaic.h"
#include "VkfRawFile.h"

namespace rawtest {

// Sensor record words (17: size, width, height, two words, active area, optical-black strip,
// four words) of the EC140 sensor.
extern const std::vector<uint16_t> kEc140Sensor;

// The file description for a sensor record, its image the active area, and the mosaic options
// that go with it (sensor size, optical-black strip).
qltest::VkfRawLayout ec140FileLayout(const std::vector<uint16_t>& sensor = kEc140Sensor);
qltest::MosaicOptions ec140Mosaic(const std::vector<uint16_t>& sensor = kEc140Sensor);

// The file of a camera: the description with the embedded 640 x 480 preview and 160 x 120
// thumbnail of the mosaic's scene, and the mosaic.
qltest::Bytes ec140CameraFile(qltest::VkfRawLayout desc, const qltest::MosaicOptions& mosaic);

}  // namespace rawtest
