// Heap RAW files of the maker as the camera writes them, from the VKF heap writer: the image
// format and geometry records, the maker and model texts and the camera's model id, with the
// embedded preview size when a test wants it.
#pragma once

#include <cstdint>
#include <string>

#include "ByteWriter.h"

namespace devtest {

struct RawFileFacts {
    uint32_t modelId = 0x01400000;
    std::string model = "Orvan Test 100";
    uint16_t width = 640;
    uint16_t height = 480;
    uint32_t formatWord = 0x00020001;  // RAW sensor data stored in the second storage format
    float bitsPerPixel = 10.0f;
    uint32_t componentDepth = 8;
    uint16_t previewWidth = 0;  // 0: no embedded-preview size record
    uint16_t previewHeight = 0;
    // The embedded JPEGs: the preview and the camera's thumbnail.
    int previewJpegWidth = 32;
    int previewJpegHeight = 24;
    int thumbnailJpegWidth = 16;
    int thumbnailJpegHeight = 8;
};

qltest::Bytes HeapRawFile(const RawFileFacts& facts);

}  // namespace devtest
