// VK2 files of the EC223 camera for the fixture kit: a scene mosaic of 12-bit samples coded as
// the lossless-JPEG sensor strip in slices, the sensor record describing the frame, and the
// maker note's records at the sizes the camera writes.
#pragma once

#include "LosslessJpegStrip.h"
#include "RawMosaic.h"
#include "Vk2File.h"

namespace rawtest {

struct Ec223File {
    qltest::SensorPlane plane;
    qltest::Vk2FileContent content;
    qltest::Bytes bytes() const { return qltest::vk2File(content); }
};

// A file of a width x height sensor (width even) whose strip is cut into the slices.
Ec223File ec223File(int width, int height, const qltest::StripSlices& slices,
                    qltest::Endian order = qltest::Endian::Little,
                    const qltest::LosslessStripOptions& strip = {});
// The same of the scene sampled with the options (their width and height the sensor's).
Ec223File ec223File(const qltest::MosaicOptions& mosaic, const qltest::StripSlices& slices,
                    qltest::Endian order = qltest::Endian::Little,
                    const qltest::LosslessStripOptions& strip = {});

// Gives the file records the develop's parameter passes accept: a colour record with presets
// (entry k: green 1024, red 1800, blue 1500, temperature 5000 + k, tint k), a calibration and
// a locus, and tuning tables whose keys ascend; everything else 0.
void ec223AcceptedTuning(qltest::Vk2FileContent& content);

// The sensor record of a width x height frame: its area leaves four columns and one line of
// margin on each side.
std::vector<uint16_t> ec223SensorRecord(int width, int height);

}  // namespace rawtest
