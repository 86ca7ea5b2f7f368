/*
 * Builds a complete RAW file in memory from a layout description and a sensor plane. The plane is
 * encoded first, then the heaps are filled from the inside out, each child complete before its
 * parent takes it. The offsets that size the gap before the coded data also feed codedDataOffset,
 * so the two must change together.
 */
#include "VkfRawFile.h"

#include <cmath>

#include "VkfHeapWriter.h"

namespace qltest {

namespace {

constexpr uint16_t kSensorDataRecord = 0x2005;

// The white-sample record: its size, the 8 x 8 patch, the corner, the bits, then the words the
// desc gives.
std::vector<uint16_t> whiteSampleRecord(const VkfRawLayout& desc)
{
    // Word 0 is the record's own size in bytes: 59 words of two bytes make 118.
    std::vector<uint16_t> r = qltest::recordWords(59, {{0, 118}, {1, 8}, {2, 8}, {3, desc.whiteSampleWidth},
                                                       {4, desc.whiteSampleHeight}, {5, desc.whiteSampleBits}, {54, 4}});
    // Applied last, so a given word replaces a default; words past the record's end are dropped.
    for (const auto& [word, value] : desc.whiteSampleWords)
        if (word < r.size())
            r[word] = value;
    return r;
}

// An APEX value as the shot record keeps it, in 1/32 steps.
uint16_t apex32(float value)
{
    // Going through int16_t keeps negatives in two's complement: -0.5 becomes -16, stored as
    // 0xFFF0.
    return uint16_t(int16_t(std::lround(value * 32)));
}

}  // namespace

Bytes developTableBytes(const VkfRawLayout& desc)
{
    // The four header words need tableBytes to be at least 8; the default 5788 makes 2894 words.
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
    // For a 3160 x 2344 plane and the default offsets this is 26 + 1851760 + 0 + 514 = 1852300.
    return 26 + size_t(plane.width) * size_t(plane.height) / 4 + desc.codedOffsetA + desc.codedOffsetB;
}

Bytes buildVkfRawFile(const VkfRawLayout& desc, const SensorPlane& plane)
{
    // A tableSet above 1 is coded with the third set, while record 0x1835 keeps the number as
    // given.
    const EncodedSensorData data = encodeSensorData(plane, int(desc.tableSet <= 1 ? desc.tableSet : 2));
    const Bytes sensorData =
        concat({data.lowBits, Bytes(desc.codedOffsetA + desc.codedOffsetB, 0), data.coded});

    VkfHeapWriter shotValues(desc.order);
    shotValues.u16s(0x1028, {0, 0, 0, 0})
        .bytes(0x102c, Bytes(256, 0))
        .bytes(0x0032, scrambleBlock(desc.awbBlock.empty() ? Bytes(4096, 0x5A) : desc.awbBlock, desc.scrambleKey));
    if (desc.withCameraInfo)
        shotValues.bytes(0x0041, Bytes(256, 0));
    shotValues.u16s(0x1029, {2, 0, 0, 0})
        .u16s(0x102a, qltest::recordWords(33, {{0, 68},
                                 {4, apex32(desc.camera.aperture)},
                                 {5, apex32(desc.camera.shutterSpeed)},
                                 {6, apex32(desc.camera.exposureBias)},
                                 {7, desc.shotWhiteBalance}}))
        .u16s(0x102d, qltest::recordWords(46, {{0, 92},
                                 {13, uint16_t(desc.luminance)},
                                 {14, uint16_t(desc.colour)},
                                 {15, uint16_t(desc.sharpness)},
                                 {16, uint16_t(desc.shootingCode)},
                                 {40, desc.effect}}))
        .u16s(0x1030, whiteSampleRecord(desc))
        .u32s(0x1834, {desc.codecId})
        .u16s(0x1031, std::vector<uint16_t>(desc.sensor, desc.sensor + 17));
    // Leaving this record out changes neither the table set used for coding nor the gap.
    if (desc.withDecoderRecord)
        shotValues.u32s(0x1835, {desc.tableSet, desc.codedOffsetA, desc.codedOffsetB, 0});
    shotValues.bytes(0x0036, scrambleBlock(developTableBytes(desc), desc.scrambleKey));
    if (desc.matrixOption >= 0)
        shotValues.u16s(0x10b4, {uint16_t(desc.matrixOption)});
    putPreviewSize(shotValues, desc.camera);

    VkfHeapWriter capture(desc.order);
    capture.u32s(0x1814, {0});

    VkfHeapWriter properties(desc.order);
    properties.u32s(0x1803, {0x20001, floatBits(10.0f)})
        .u32s(0x1810, {desc.imageWidth, desc.imageHeight, floatBits(1.0f), 0, 8, 24, 0x101})
        .u16s(0x100a, {0});
    putShotRecords(properties, desc.camera);
    properties.subHeap(0x3003, capture).subHeap(0x2807, namesHeap(desc.camera, desc.order)).subHeap(0x300b, shotValues);

    VkfHeapWriter root(desc.order);
    // Has to stay the root's first record: heap data starts right after the 26-byte header, and
    // codedDataOffset counts on that.
    root.bytes(kSensorDataRecord, sensorData);
    putEmbeddedImages(root, desc.camera);
    root.subHeap(0x300A, properties);
    return vkfHeapImage(root, "KMDR");
}

}  // namespace qltest
