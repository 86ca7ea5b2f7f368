#include "VkfRawFile.h"

#include <cmath>

#include "VkfHeapWriter.h"

namespace qltest {

namespace {

constexpr uint16_t kSensorDataRecord = 0x2005;
constexpr uint16_t kPreviewRecord = 0x2007;
constexpr uint16_t kThumbnailRecord = 0x2008;

std::vector<uint16_t> words(size_t count, std::initializer_list<std::pair<size_t, uint16_t>> set)
{
    std::vector<uint16_t> w(count, 0);
    for (const auto& [at, value] : set)
        w[at] = value;
    return w;
}

// An APEX value as the shot record keeps it, in 1/32 steps.
uint16_t apex32(float value)
{
    return uint16_t(int16_t(std::lround(value * 32)));
}

}  // namespace

Bytes developTableBytes(const VkfRawLayout& desc)
{
    std::vector<uint16_t> table(desc.tableBytes / 2, 0);
    table[0] = desc.tableId;
    table[1] = desc.tableVersion;
    table[2] = desc.tableBytes;
    table[3] = 3;
    for (const auto& [word, value] : desc.tableWords)
        if (word < table.size())
            table[word] = value;
    ByteWriter w(Endian::Little);
    for (uint16_t v : table)
        w.u16(v);
    return w.take();
}

size_t codedDataOffset(const VkfRawLayout& desc, const SensorPlane& plane)
{
    return 26 + size_t(plane.width) * size_t(plane.height) / 4 + desc.codedOffsetA + desc.codedOffsetB;
}

Bytes buildVkfRawFile(const VkfRawLayout& desc, const SensorPlane& plane)
{
    const EncodedSensorData data = encodeSensorData(plane, int(desc.tableSet <= 1 ? desc.tableSet : 2));
    const Bytes sensorData =
        concat({data.lowBits, Bytes(desc.codedOffsetA + desc.codedOffsetB, 0), data.coded});

    VkfHeapWriter shotValues;
    shotValues.u16s(0x1028, {0, 0, 0, 0})
        .bytes(0x102c, Bytes(256, 0))
        .bytes(0x0032, scrambleBlock(desc.awbBlock.empty() ? Bytes(4096, 0x5A) : desc.awbBlock, desc.scrambleKey));
    if (desc.withCameraInfo)
        shotValues.bytes(0x0041, Bytes(256, 0));
    shotValues.u16s(0x1029, {2, 0, 0, 0})
        .u16s(0x102a, words(33, {{0, 68},
                                 {4, apex32(desc.aperture)},
                                 {5, apex32(desc.shutterSpeed)},
                                 {6, apex32(desc.exposureBias)},
                                 {7, desc.shotWhiteBalance}}))
        .u16s(0x102d, words(46, {{0, 92},
                                 {13, uint16_t(desc.luminance)},
                                 {14, uint16_t(desc.colour)},
                                 {15, uint16_t(desc.sharpness)},
                                 {16, uint16_t(desc.shootingCode)},
                                 {40, desc.effect}}))
        .u16s(0x1030, words(59, {{0, 118}, {1, 8}, {2, 8}, {3, desc.whiteSampleWidth}, {4, desc.whiteSampleHeight}, {5, desc.whiteSampleBits}, {54, 4}}))
        .u32s(0x1834, {desc.codecId})
        .u16s(0x1031, std::vector<uint16_t>(desc.sensor, desc.sensor + 17));
    if (desc.withDecoderRecord)
        shotValues.u32s(0x1835, {desc.tableSet, desc.codedOffsetA, desc.codedOffsetB, 0});
    shotValues.bytes(0x0036, scrambleBlock(developTableBytes(desc), desc.scrambleKey));
    if (desc.matrixOption >= 0)
        shotValues.u16s(0x10b4, {uint16_t(desc.matrixOption)});
    if (!desc.previewJpeg.empty())
        shotValues.u16s(0x10b5, {0, 0, 0, desc.previewWidth, desc.previewHeight});

    VkfHeapWriter firmware;
    firmware.u32s(0x180b, {0});
    VkfHeapWriter names;
    // The maker's name and the camera's model name (which begins with the maker's), each with its
    // terminator, in one text record.
    const std::string makerAndModel = std::string("Orvan") + '\0' + desc.modelName;
    names.text(0x080a, std::string_view(makerAndModel)).subHeap(0x3004, firmware);
    // Exposure bias, shutter speed and aperture as APEX values.
    VkfHeapWriter exposure;
    exposure.u32s(0x1818, {floatBits(desc.exposureBias), floatBits(desc.shutterSpeed), floatBits(desc.aperture)});
    VkfHeapWriter capture;
    capture.u32s(0x1814, {0});

    VkfHeapWriter properties;
    properties.u32s(0x1803, {0x20001, floatBits(10.0f)})
        .u32s(0x1810, {desc.imageWidth, desc.imageHeight, floatBits(1.0f), 0, 8, 24, 0x101})
        .u16s(0x100a, {0})
        .u32s(0x1817, {desc.fileNumber})
        .u32s(0x180e, {desc.shootingTime, 0, 0})
        .subHeap(0x3002, exposure)
        .subHeap(0x3003, capture)
        .subHeap(0x2807, names)
        .subHeap(0x300b, shotValues);

    VkfHeapWriter root;
    root.bytes(kSensorDataRecord, sensorData);
    if (!desc.previewJpeg.empty())
        root.bytes(kPreviewRecord, desc.previewJpeg);
    if (!desc.thumbnailJpeg.empty())
        root.bytes(kThumbnailRecord, desc.thumbnailJpeg);
    root.subHeap(0x300A, properties);
    return vkfHeapImage(root, "KMDR");
}

}  // namespace qltest
