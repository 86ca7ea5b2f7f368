// Writes VK2 files: TIFF files (either byte order) whose header carries the two letters "VK" and
// the version bytes 2, 0 at bytes 8 to 11, IFD0 at 16 with the orientation and the Exif IFD
// (sensitivity and a maker note of the camera's records), IFD1 a thumbnail, IFD2 the stored
// 16-bit RGB image, IFD3 the lossless-JPEG sensor strip with its slice description.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "ByteWriter.h"

namespace qltest {

struct Vk2FileContent {
    Endian order = Endian::Little;
    uint16_t orientation = 1;
    uint16_t isoSpeed = 100;
    // Maker note.
    uint32_t modelId = 0x02230000;
    Bytes wbData = Bytes(692, 0);
    Bytes tuningA = Bytes(11348, 0);
    Bytes tuningB = Bytes(640, 0);
    Bytes tuningC = Bytes(7464, 0);
    std::vector<uint16_t> sensorLayout = std::vector<uint16_t>(17, 0);
    std::vector<uint16_t> shotInfo = std::vector<uint16_t>(33, 0);
    std::vector<uint16_t> cameraSettings = std::vector<uint16_t>(46, 0);
    std::vector<uint16_t> block1D = std::vector<uint16_t>(16, 0);
    std::vector<uint16_t> block27 = std::vector<uint16_t>(3, 0);
    // IFD2: the stored image, width x height pixels of three 16-bit samples.
    uint16_t imageWidth = 0, imageHeight = 0;
    Bytes image;
    uint32_t tagC5D9 = 0;
    // IFD3: the sensor strip.
    uint16_t rawCompression = 7;
    Bytes rawStrip;
    uint32_t tagC5D6 = 0, tagC5E0 = 0;
    std::array<uint16_t, 3> slices = {1, 0, 0};  // count, width, last width
    // What a camera writes beside the develop's records, each left out while empty or zero:
    // IFD0's Make and Model and its strip, the JPEG preview shown on the camera's screen, with
    // its size; the Exif date of the shot, its aperture and shutter speed in APEX, the frame's
    // pixel dimensions; IFD1's JPEG thumbnail.
    std::string make, model;
    Bytes previewJpeg;
    uint16_t previewWidth = 0, previewHeight = 0;
    std::string dateTimeOriginal;
    uint32_t apertureApex = 0;
    int32_t shutterApex = 0;
    uint16_t pixelWidth = 0, pixelHeight = 0;
    Bytes thumbnailJpeg;
    // Tags to leave out of the file (by number, in whichever directory they stand).
    std::set<uint16_t> omit;
};

Bytes vk2File(const Vk2FileContent& content);

}  // namespace qltest
