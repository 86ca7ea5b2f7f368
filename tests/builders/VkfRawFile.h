// A whole VKF RAW file of the EC140 kind: the 26-byte header, then a heap whose first record
// holds the sensor data (so that it starts at offset 26: low bits, the gap to the first coded
// byte, the coded data), then the property sub-heap 0x300A with the develop-information records.
#pragma once

#include <cstdint>
#include <string>

#include "VkfCameraRecords.h"
#include "VkfSensorEncoder.h"

namespace qltest {

struct VkfRawLayout {
    // The sensor record: size, active area, optical-black strip.
    uint16_t sensor[17] = {34, 3160, 2344, 1, 1, 64, 24, 3135, 2327, 36, 24, 39, 2327, 0, 0, 0, 0};
    uint32_t imageWidth = 3072;
    uint32_t imageHeight = 2304;
    uint32_t codecId = 0x1380000;
    uint32_t tableSet = 0;
    uint32_t codedOffsetA = 0;
    uint32_t codedOffsetB = 514;
    uint16_t shotWhiteBalance = 0;
    int16_t luminance = 0;         // camera-settings words 13, 14, 15 and 40
    int16_t colour = 0;
    int16_t sharpness = 0;
    uint16_t effect = 0;
    // Camera-settings word 16, which the sharpening parameters follow: 15 for a plain shot (the
    // cameras write 15 to 19; 0 leaves a full-size develop without sharpening amounts).
    int16_t shootingCode = 15;
    // The size of the camera's white sample (words 3 and 4 of the white-sample record).
    uint16_t whiteSampleWidth = 1600, whiteSampleHeight = 1176;
    uint16_t whiteSampleBits = 12;  // word 5 of the white-sample record
    // Further words of the white-sample record (its pixel data and black levels), as written.
    std::vector<std::pair<uint16_t, uint16_t>> whiteSampleWords;
    uint32_t scrambleKey = 0;
    // The names, the shot's facts and the embedded JPEGs; the shot record repeats the exposure.
    VkfCameraRecords camera = cameraRecords("Orvan EC140");
    // The develop parameter table as the camera writes it (before scrambling): its id, version,
    // size and word 3, and the words given here; empty means the header alone.
    uint16_t tableId = 312;
    uint16_t tableVersion = 1;    // word 1
    uint16_t tableBytes = 5788;   // the table's length, its word 2
    std::vector<std::pair<uint16_t, uint16_t>> tableWords;
    // The camera-information record, which the EC137 cameras do not write.
    bool withCameraInfo = true;
    // The matrix option at capture (record 0x10b4); negative: no record.
    int32_t matrixOption = -1;
    bool withDecoderRecord = true;
    // The AWB block as the camera writes it (before scrambling); empty means a filler block.
    Bytes awbBlock;
    // The heaps' byte order: little-endian ("II") as the cameras write them, or big-endian
    // ("MM"), which the heap format allows as well.
    Endian order = Endian::Little;
};

// The develop parameter table of the desc, unscrambled, as tableBytes little-endian bytes.
Bytes developTableBytes(const VkfRawLayout& desc);

Bytes buildVkfRawFile(const VkfRawLayout& desc, const SensorPlane& plane);

// Byte offset in a built file of the first coded byte of the sensor data.
size_t codedDataOffset(const VkfRawLayout& desc, const SensorPlane& plane);

}  // namespace qltest
