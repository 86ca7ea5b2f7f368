#include "VkfRawFile.h"

#include "VkfHeapWriter.h"

namespace qltest {

namespace {

constexpr uint16_t kSensorDataRecord = 0x2005;

std::vector<uint16_t> words(size_t count, std::initializer_list<std::pair<size_t, uint16_t>> set)
{
    std::vector<uint16_t> w(count, 0);
    for (const auto& [at, value] : set)
        w[at] = value;
    return w;
}

}  // namespace

Bytes developTableBytes(const VkfRawSpec& spec)
{
    std::vector<uint16_t> table(2894, 0);
    table[0] = spec.tableId;
    table[1] = 1;
    table[2] = 5788;
    table[3] = 3;
    for (const auto& [word, value] : spec.tableWords)
        table[word] = value;
    ByteWriter w(Endian::Little);
    for (uint16_t v : table)
        w.u16(v);
    return w.take();
}

size_t codedDataOffset(const VkfRawSpec& spec, const SensorPlane& plane)
{
    return 26 + size_t(plane.width) * size_t(plane.height) / 4 + spec.codedOffsetA + spec.codedOffsetB;
}

Bytes buildVkfRawFile(const VkfRawSpec& spec, const SensorPlane& plane)
{
    const EncodedSensorData data = encodeSensorData(plane, int(spec.tableSet <= 1 ? spec.tableSet : 2));
    const Bytes sensorData =
        concat({data.lowBits, Bytes(spec.codedOffsetA + spec.codedOffsetB, 0), data.coded});

    VkfHeapWriter shotValues;
    shotValues.u16s(0x1028, {0, 0, 0, 0})
        .bytes(0x102c, Bytes(256, 0))
        .bytes(0x0032, scrambleBlock(Bytes(4096, 0x5A), spec.scrambleKey))
        .bytes(0x0041, Bytes(256, 0))
        .u16s(0x1029, {2, 0, 0, 0})
        .u16s(0x102a, words(33, {{0, 68}, {7, spec.shotWhiteBalance}}))
        .u16s(0x102d, words(46, {{0, 92},
                                 {13, uint16_t(spec.luminance)},
                                 {14, uint16_t(spec.colour)},
                                 {15, uint16_t(spec.sharpness)},
                                 {40, spec.effect}}))
        .u16s(0x1030, words(59, {{0, 118}, {1, 8}, {2, 8}, {3, 1600}, {4, 1176}, {5, 12}, {54, 4}}))
        .u32s(0x1834, {spec.codecId})
        .u16s(0x1031, std::vector<uint16_t>(spec.sensor, spec.sensor + 17));
    if (spec.withDecoderRecord)
        shotValues.u32s(0x1835, {spec.tableSet, spec.codedOffsetA, spec.codedOffsetB, 0});
    shotValues.bytes(0x0036, scrambleBlock(developTableBytes(spec), spec.scrambleKey));

    VkfHeapWriter firmware;
    firmware.u32s(0x180b, {0});
    VkfHeapWriter names;
    names.text(0x080a, "Orvan\0EC140").subHeap(0x3004, firmware);
    VkfHeapWriter capture;
    capture.u32s(0x1814, {0});

    VkfHeapWriter properties;
    properties.u32s(0x1803, {0x20001, floatBits(10.0f)})
        .u32s(0x1810, {spec.imageWidth, spec.imageHeight, floatBits(1.0f), 0, 8, 24, 0x101})
        .u16s(0x100a, {0})
        .subHeap(0x3003, capture)
        .subHeap(0x2807, names)
        .subHeap(0x300b, shotValues);

    VkfHeapWriter root;
    root.bytes(kSensorDataRecord, sensorData).subHeap(0x300A, properties);
    return vkfHeapImage(root, "KMDR");
}

}  // namespace qltest
