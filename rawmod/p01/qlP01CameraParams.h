// The camera parameter table that tunes both develop paths: taken from the file when it carries
// one with the right header, otherwise the built-in defaults; and the 16-byte camera record.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace p01 {

constexpr size_t kCameraParamsBytes = 2038;
constexpr int16_t kCameraParamsId = 1028;

// Signed 16-bit words, addressed by their byte offsets as the table's layout names them.
struct VkfPlay_CameraParams {
    int16_t words[kCameraParamsBytes / 2];
    int16_t at(size_t byteOffset) const { return words[byteOffset / 2]; }
    int16_t& at(size_t byteOffset) { return words[byteOffset / 2]; }
    const int16_t* from(size_t byteOffset) const { return &words[byteOffset / 2]; }
};

struct VkfPlay_CameraRecord {
    int16_t words[8];  // 1028, 1, -, then the two values the highlight table takes
};

// 0, or -1 when the block does not begin 1028, 1, 2038 (nothing is copied then).
int32_t VkfPlay_LoadCameraParams(const uint8_t* block, VkfPlay_CameraParams* table);
int32_t VkfPlay_DefaultCameraParams(VkfPlay_CameraParams* table);
// 0, or -1 when the camera block does not begin 1028, 1 (nothing is copied).
int32_t VkfPlay_LoadCameraRecord(const uint8_t* cameraBlock, VkfPlay_CameraRecord* record);

}  // namespace p01
