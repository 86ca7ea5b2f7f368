// The EC223 camera's own file of a scene, as a client of the library stack meets it: a
// 4000 x 3000 area exposed, its strip cut into the camera's slices, with the camera's Make,
// Model and shot facts, the screen preview and thumbnail of the scene, the stored image at an
// eighth, and tuning records under which every stage develops.
#pragma once

#include <vector>

#include "ByteWriter.h"
#include "RawMosaic.h"

namespace rawtest {

// The camera's sensor record: a 4000 x 3000 area inside a frame four columns and one line wider
// on each side.
extern const std::vector<uint16_t> kEc223Sensor;

// The scene over the whole sensor, at the black level the tuning records take off.
qltest::MosaicOptions ec223Mosaic();

// The file as the camera writes it, little-endian ("II"), or big-endian ("MM") as a TIFF file may
// be, its stored image's samples too.
qltest::Bytes ec223SceneFile(const qltest::MosaicOptions& mosaic, qltest::Endian order = qltest::Endian::Little);

}  // namespace rawtest
