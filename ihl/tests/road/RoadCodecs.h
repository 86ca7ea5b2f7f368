// The codecs of the RAW modules as a client of the library stack meets them: the fixture kit's
// file of each, what the file says of itself, and the bundles the library loads to develop it.
// The whole-stack road test and the develop benchmark's run through the library share them.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "ByteWriter.h"
#include "RawMosaic.h"
#include "ihlImageHandling.h"

namespace ihltest {

// The share of the sensor's range above the black level that the scene's white fills, as the
// cameras expose for their highlights under their own tone curves.
constexpr double kCameraExposure = 0.35;

struct RoadCodec {
    const char* name;
    uint32_t modelId;
    const char* modelName;
    std::vector<uint16_t> (*sensor)();  // the sensor record
    int width, height;                  // the active area
    qltest::MosaicOptions (*mosaic)();
    // The camera's file of the mosaic's scene.
    qltest::Bytes (*file)(const qltest::MosaicOptions& mosaic);
    // The share of the sensor's range above the black level that the scene's white fills, as
    // the camera exposes for its highlights under its own tone curve.
    double exposure = kCameraExposure;
    // The kind the library reports for the file: a VKF file, or a VK2 file (IHL_KIND_RAW_2).
    uint8_t imageKind = IHL_KIND_RAW;
    // Whether the shown picture has the EC140 kind's tone: dark, grey and white of the scene at
    // 66, 160 and 209 of 255. The two oldest cameras have curves of their own.
    bool ec140Tone = true;
    // The least fitted PSNR of the 16-bit picture (dB). The two oldest cameras' 16-bit picture
    // carries the 8-bit one's tone: their RGB curve is taken before the colour differences, their
    // luminance curve apart, and the chroma gain after both, which clips the saturated patches
    // (the yellow's blue at 0) and bends colours beyond what one tone curve per channel and one
    // matrix undo (30.5 dB at the least).
    double leastPsnr = 38.0;
    // How many rows below the active area's top the full-size picture starts: the oldest
    // cameras' full-size path writes from the area's second row on.
    int firstRow = 0;
};

inline void PrintTo(const RoadCodec& codec, std::ostream* os)
{
    *os << codec.name;
}

// Every codec the kit writes a file of.
const std::vector<RoadCodec>& RoadCodecs();

// The kit's file of the codec as the road develops it: exposed as the camera would, with colour
// filters that overlap as real ones do.
qltest::Bytes RoadFile(const RoadCodec& codec);

// The bundles of a client's plug-ins folder that a develop of any of the codecs reaches: the
// library, the parse and develop libraries of both lines, every RAW module, the codecs and the
// property texts.
const std::vector<std::string>& RoadBundles();
// The second line's RAW modules among them, one bundle per module.
const std::vector<std::string>& SecondLineModules();

}  // namespace ihltest
