// EC139 camera files of the fixture kit: the EC140 kit's file made for the EC139 sensor, its
// model, its white-sample size, its develop table and its shorter AWB table.
#pragma once

#include <cstdint>
#include <vector>

#include "RawMosaic.h"
#include "VkfRawFile.h"

namespace rawtest {

// Sensor record words of the EC139 sensor: a 2672 x 1968 frame, the area 24..2615 by 14..1957,
// the optical-black strip 2640..2643 to its right.
extern const std::vector<uint16_t> kEc139Sensor;

qltest::VkfRawLayout ec139FileLayout(const std::vector<uint16_t>& sensor = kEc139Sensor);
qltest::MosaicOptions ec139Mosaic(const std::vector<uint16_t>& sensor = kEc139Sensor);

}  // namespace rawtest
