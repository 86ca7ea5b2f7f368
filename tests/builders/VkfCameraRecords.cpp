/*
 * Writes the facts held in a VkfCameraRecords into the heaps of a VKF file. The put functions add
 * records to a heap the caller passes in, while namesHeap returns a new sub-heap for the caller to
 * attach. setScenePictures has to run before putPreviewSize and putEmbeddedImages if its pictures
 * are to be written, as these two skip an empty JPEG.
 */
#include "VkfCameraRecords.h"

#include <utility>

#include "JpegWriter.h"

namespace qltest {

namespace {

constexpr uint16_t kPreviewRecord = 0x2007;
constexpr uint16_t kThumbnailRecord = 0x2008;

}  // namespace

VkfCameraRecords cameraRecords(std::string modelName)
{
    VkfCameraRecords camera;
    camera.modelName = std::move(modelName);
    return camera;
}

void putShotRecords(VkfHeapWriter& properties, const VkfCameraRecords& camera)
{
    // Exposure bias, shutter speed and aperture as APEX values.
    VkfHeapWriter exposure(properties.order());
    // The floats go out as 32-bit patterns in the heap's byte order, which must be that of
    // properties or subHeap throws.
    exposure.u32s(0x1818, {floatBits(camera.exposureBias), floatBits(camera.shutterSpeed), floatBits(camera.aperture)});
    properties.u32s(0x1817, {camera.fileNumber})
        .u32s(0x180e, {camera.shootingTime, 0, 0})
        .subHeap(0x3002, exposure);
}

VkfHeapWriter namesHeap(const VkfCameraRecords& camera, Endian order)
{
    VkfHeapWriter firmware(order);
    firmware.u32s(0x180b, {0});
    // The maker's name and the camera's model name (which begins with the maker's), each with its
    // terminator, in one text record.
    const std::string makerAndModel = std::string("Orvan") + '\0' + camera.modelName;
    VkfHeapWriter names(order);
    // The view takes its length from the string, so the zero inside survives, and text adds the
    // last one: model "Orvan X" gives 5 + 1 + 7 + 1 = 14 bytes.
    names.text(0x080a, std::string_view(makerAndModel)).subHeap(0x3004, firmware);
    return names;
}

void putPreviewSize(VkfHeapWriter& shotValues, const VkfCameraRecords& camera)
{
    if (!camera.previewJpeg.empty())
        shotValues.u16s(0x10b5, {0, 0, 0, camera.previewWidth, camera.previewHeight});
}

void putEmbeddedImages(VkfHeapWriter& root, const VkfCameraRecords& camera)
{
    if (!camera.previewJpeg.empty())
        root.bytes(kPreviewRecord, camera.previewJpeg);
    if (!camera.thumbnailJpeg.empty())
        root.bytes(kThumbnailRecord, camera.thumbnailJpeg);
}

void setScenePictures(VkfCameraRecords& camera, const MosaicOptions& mosaic, int left, int top, int width,
                      int height)
{
    camera.previewWidth = 640;
    camera.previewHeight = 480;
    camera.previewJpeg = encodeJpegOf(640, 480, 3, scenePicture(mosaic, left, top, width, height, 640, 480));
    camera.thumbnailJpeg = encodeJpegOf(160, 120, 3, scenePicture(mosaic, left, top, width, height, 160, 120));
}

}  // namespace qltest
