// Camera files of the 110, 111 and 112 codecs for the fixture kit, written from the format: the
// 26-byte header, the sensor data as the heap's first record (514 bytes before the coded data,
// 10-bit samples coded whole), the embedded preview and thumbnail when given, then the property
// sub-heap with the develop-information records these cameras write and the names, time stamp,
// file number and exposure that every camera file holds.
#pragma once

#include <cstdint>
#include <vector>

#include "RawMosaic.h"
#include "VkfCameraRecords.h"
#include "VkfSensorEncoder.h"

namespace rawtest {

struct P02FileLayout {
    uint32_t codecId = 0x1100000;
    // Sensor record words (17: size, width, height, two words, active area, optical-black
    // strip, four words).
    std::vector<uint16_t> sensor;
    uint32_t imageWidth = 0, imageHeight = 0;
    uint32_t version = 0x20001;
    float versionNumber = 10.0f, aspect = 1.0f;
    uint32_t imageWords[3] = {8, 24, 257};   // the 0x1810 record's last three words
    uint16_t r100a = 0;
    uint16_t r1029 = 2;
    uint16_t shotCode = 54, settingsCode = 80;
    uint16_t shotWhiteBalance = 0;
    int16_t sceneLevel = 0, limitLevel = 0;
    int16_t luminance = 0, colour = 0, sharpness = 0, lightCode = 0;
    uint16_t effect = 0;
    uint16_t flashMix[2] = {0, 0};
    int16_t referenceLevel = 0;
    // The white sample: size, width, height, x, y, bits, then the word after the samples.
    uint16_t sample[6] = {102, 8, 8, 0, 0, 10};
    uint16_t sampleTail = 4;
    uint16_t sampleBlack[4] = {0, 0, 0, 0};
    // The 64 10-bit samples of the patch in raster order, packed eight to five words and
    // scrambled with the key (the module's own value).
    uint16_t samples[64] = {};
    uint32_t sampleKey = 0;
    uint32_t tableSet = 0;
    uint32_t codedOffsetA = 0, codedOffsetB = 514, decoderWord3 = 0;
    qltest::Bytes awbBlock;       // 2048 bytes; empty: a filler
    qltest::Bytes developRecord;  // 5788 bytes; empty: the cameras' tuning (P02CameraTuning.h)
    // The names, the shot's facts and the embedded JPEGs that the parse library and the develop
    // library read of every camera.
    qltest::VkfCameraRecords camera = qltest::cameraRecords("Orvan EC110");
    // The heaps' byte order: little-endian ("II") as the cameras write them, or big-endian
    // ("MM"), which the heap format allows as well.
    qltest::Endian order = qltest::Endian::Little;
};

// The file description of a codec as its cameras write it, with the model name of its camera
// ("Orvan EC110", "Orvan EC111", "Orvan EC112").
P02FileLayout p02FileLayout(uint32_t codecId);

// The scene mosaic options of the description's sensor: its size and its optical-black strip.
qltest::MosaicOptions p02Mosaic(const P02FileLayout& layout);
// The scene mosaic of the description's sensor as 10-bit samples (black level 32).
qltest::SensorPlane p02Plane(const P02FileLayout& layout);

// The coded sensor data of the plane with the description's table set.
qltest::Bytes p02CodedData(const P02FileLayout& layout, const qltest::SensorPlane& plane);

// The whole file; coded replaces the plane's coded data when given (damaged data for tests).
qltest::Bytes p02CameraFile(const P02FileLayout& layout, const qltest::SensorPlane& plane,
                            const qltest::Bytes* coded = nullptr);

// A camera's file of the mosaic's scene: the description with the embedded preview and thumbnail
// of the scene, and the scene's 10-bit samples.
qltest::Bytes p02SceneFile(P02FileLayout layout, const qltest::MosaicOptions& mosaic);

// Where the coded data starts in a file of p02CameraFile.
constexpr size_t kP02CodedDataOffset = 26 + 514;

}  // namespace rawtest
