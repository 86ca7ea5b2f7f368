// Camera files of the two oldest VKF cameras (EC404 and EC301) for the fixture kit, written
// from the format: the 26-byte header, the sensor data as the heap's first record (514 bytes
// before the coded data, 10-bit samples coded whole in blocks of 64 with the Huffman codes of
// the file's table set), then the property sub-heap with the seventeen records these cameras
// write. Every value the module checks is a field, so that a test can make a file differ in one.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <vector>

#include "RawMosaic.h"
#include "VkfCameraRecords.h"
#include "VkfSensorEncoder.h"

namespace rawtest {

struct P01FileLayout {
    uint32_t modelId = 0x04040000;
    std::array<uint16_t, 17> sensor{};
    uint32_t imageWidth = 0, imageHeight = 0;
    uint32_t formatWord = 0x20001;
    float compression = 10.0f, aspect = 1.0f;
    uint32_t imageWords[3] = {8, 24, 0x101};  // the 0x1810 record's last three words
    uint16_t targetType = 0;
    uint32_t r180b = 0;
    uint16_t r1029 = 2;
    uint16_t shotCode = 52, settingsCode = 70;
    uint16_t sceneLevel = 0, lightCode = 0;
    uint16_t flash[2] = {0, 0};              // ambient and flash amounts
    // The white sample's 51 words: size 102, 8 x 8 samples at the model's origin, 10 bits, the
    // word 4 after the samples.
    std::array<uint16_t, 51> whiteSample{};
    uint32_t decoder[4] = {0, 0, 514, 0};    // table set, two coded-data offsets, a bound
    qltest::Bytes cameraInfo;                // 256 bytes; empty: zeros
    qltest::Bytes wbAdjust;                  // 2048 bytes; empty: zeros
    qltest::Bytes cameraParams;              // 2044 bytes; empty: zeros (no valid table)
    std::set<uint16_t> omitted;              // records the file leaves out
    // The heaps' byte order: little-endian ("II") as the cameras write them, or big-endian
    // ("MM"), which the heap format allows as well.
    qltest::Endian order = qltest::Endian::Little;
    // The names, time stamp, file number and exposure every camera file holds, and the embedded
    // pictures, those there are.
    qltest::VkfCameraRecords camera;
};

// The lights of the kit's cameras, each a raw x of the white-balance engine's plane (x = 1024
// (G - B) / level, y = 1024 (G - R) / level of a grey under it): a light at x records a grey as
// blue 1 - x / 1024, green 1 and red 1 + x / 1024, so its y is -x and the cameras' white locus
// is the line y = -x. Warmer lights have larger x.
constexpr int kP01Daylight = 0;
// The lights of presets 1 to 5: daylight, cloudy, tungsten, fluorescent, flash.
constexpr int kP01PresetLights[5] = {0, -100, 450, 200, -50};
// The lights of 2400, 3200, 4000, 5500, 6500 and 7300 K.
constexpr int kP01KelvinLights[6] = {560, 350, 200, 0, -100, -170};
// The gains, in channel order, that make a grey under the light at x neutral.
std::array<int16_t, 4> p01LightGains(int x);
// What the kit's grey records under the light at x, relative to its brightest site (R, G, B).
std::array<double, 3> p01LightResponse(int x);

// The white-balance adjustment table the kit's cameras store: the codec word, the white locus of
// their lights with its zones, tolerances, weights and limits, the gains of the presets and the
// flash, the colour temperatures along the locus, and the colour settings records (one
// rendering for every light).
qltest::Bytes p01AdjustTable(uint16_t codec);

// The develop paths' camera parameter table the kit's cameras store (the 2044-byte record): the
// engine's built-in tuning, with the 5 x 5 median of the colour differences on.
qltest::Bytes p01CameraParams();

// The description of a model as its cameras write it.
P01FileLayout p01FileLayout(uint32_t modelId);

// A scene mosaic of the description's sensor as 10-bit samples (black level 32).
qltest::SensorPlane p01Plane(const P01FileLayout& layout);

// The coded sensor data of the plane with the description's table set.
qltest::Bytes p01CodedData(const P01FileLayout& layout, const qltest::SensorPlane& plane);

// The whole file; coded replaces the plane's coded data when given (damaged data for tests).
qltest::Bytes p01CameraFile(const P01FileLayout& layout, const qltest::SensorPlane& plane,
                            const qltest::Bytes* coded = nullptr);

// A camera's file of the mosaic's scene (the mosaic of the description's sensor): the description
// with the embedded preview and thumbnail of the scene.
qltest::Bytes p01SceneFile(P01FileLayout layout, const qltest::MosaicOptions& mosaic);

// The mosaic options of the description's sensor, its optical-black strip dark.
qltest::MosaicOptions p01Mosaic(const P01FileLayout& layout);

// The white-sample record (51 words) of 8 x 8 10-bit samples in raster order at a sensor position:
// each row of eight packed into five words from the top bit down, the packed words XORed with the
// key as 32-bit little-endian words, the channels' black levels after them.
std::array<uint16_t, 51> p01WhiteSample(const std::vector<uint16_t>& samples, uint16_t column, uint16_t row,
                                        const uint16_t black[4], uint32_t key);

// Where the coded data starts in a file of p01CameraFile.
constexpr size_t kP01CodedDataOffset = 26 + 514;

}  // namespace rawtest
