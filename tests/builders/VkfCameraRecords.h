// What every camera's VKF RAW file keeps beside its develop information, whatever its codec: the
// maker's and the model's names, the time stamp, file number and exposure of the shot, and the
// preview and thumbnail JPEGs the camera made of the picture.
#pragma once

#include <cstdint>
#include <string>

#include "RawMosaic.h"
#include "VkfHeapWriter.h"

namespace qltest {

struct VkfCameraRecords {
    // The camera's model name, written after the maker's ("Orvan").
    std::string modelName;
    // The time stamp (seconds, no zone offset), the file number and the exposure as APEX values.
    uint32_t shootingTime = 1625402096;
    uint32_t fileNumber = 1000123;
    float exposureBias = 0.0f;
    float shutterSpeed = 7.0f;
    float aperture = 5.0f;
    // The preview (its size in the preview-size record) and the thumbnail; empty means none.
    Bytes previewJpeg, thumbnailJpeg;
    uint16_t previewWidth = 0, previewHeight = 0;
};

// The records of a camera of that model name, the other facts as above.
VkfCameraRecords cameraRecords(std::string modelName);

// Into the image-properties heap: the file number, the time stamp and the exposure sub-heap.
void putShotRecords(VkfHeapWriter& properties, const VkfCameraRecords& camera);
// The names sub-heap (0x2807): maker and model in one text record, and the firmware sub-heap.
VkfHeapWriter namesHeap(const VkfCameraRecords& camera, Endian order = Endian::Little);
// Into the shot-values heap: the preview-size record, when there is a preview.
void putPreviewSize(VkfHeapWriter& shotValues, const VkfCameraRecords& camera);
// Into the root heap: the preview and the thumbnail records, those there are.
void putEmbeddedImages(VkfHeapWriter& root, const VkfCameraRecords& camera);

// The camera's 640 x 480 preview and 160 x 120 thumbnail of the mosaic's scene over the active
// area (left, top, width, height of the sensor).
void setScenePictures(VkfCameraRecords& camera, const MosaicOptions& mosaic, int left, int top, int width,
                      int height);

}  // namespace qltest
