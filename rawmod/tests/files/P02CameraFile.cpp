/*
 * Builds whole camera files in memory from a P02FileLayout. p02FileLayout fills in the description
 * for a codec, p02Mosaic and p02Plane turn its sensor words into a picture, p02CodedData codes
 * that picture, and p02CameraFile wraps the result in nested heaps. p02SceneFile goes straight
 * from a mosaic to a file and adds the embedded pictures. A caller may change fields between the
 * steps, but the image size is worked out only in p02FileLayout and does not follow a later change
 * of the sensor words.
 */
#include "P02CameraFile.h"

#include <stdexcept>

#include "P02CameraTuning.h"
#include "VkfHeapWriter.h"

namespace rawtest {

namespace {

constexpr uint16_t kSensorDataRecord = 0x2005;


}  // namespace

P02FileLayout p02FileLayout(uint32_t codecId)
{
    P02FileLayout s;
    s.codecId = codecId;
    if (codecId == 0x1120000) {
        s.sensor = {34, 2144, 1560, 1, 1, 24, 14, 2071, 1549, 2108, 15, 2111, 1550, 0, 0, 0, 0};
        // The white sample sits at the middle of the active area: 24 + 2048 / 2 = 1048 and 14 +
        // 1536 / 2 = 782.
        s.sample[3] = 1048;
        s.sample[4] = 782;
    } else {
        // Every id other than 0x1120000 lands here, unknown ones included, and is not rejected.
        s.sensor = {34, 2376, 1728, 1, 1, 32, 14, 2303, 1717, 2340, 14, 2343, 1717, 0, 0, 0, 0};
        s.sample[3] = 1168;
        s.sample[4] = 866;
    }
    s.camera.modelName = codecId == 0x1120000 ? "Orvan EC112" : codecId == 0x1110000 ? "Orvan EC111" : "Orvan EC110";
    // Words 5 to 8 are inclusive corners, hence the + 1: 2303 - 32 + 1 = 2272 columns.
    s.imageWidth = uint32_t(s.sensor[7] - s.sensor[5] + 1);
    s.imageHeight = uint32_t(s.sensor[8] - s.sensor[6] + 1);
    return s;
}

qltest::MosaicOptions p02Mosaic(const P02FileLayout& layout)
{
    qltest::MosaicOptions m;
    m.width = layout.sensor[1];
    m.height = layout.sensor[2];
    m.opticalBlackFirst = layout.sensor[9];
    // Word 11 is the strip's last column itself, while the mosaic is given one past it: 2343
    // becomes 2344.
    m.opticalBlackLast = layout.sensor[11] + 1;
    return m;
}

qltest::SensorPlane p02Plane(const P02FileLayout& layout)
{
    return qltest::makeRggbMosaic10(p02Mosaic(layout));
}

qltest::Bytes p02SceneFile(P02FileLayout layout, const qltest::MosaicOptions& mosaic)
{
    // layout is a copy, so the pictures added here do not reach the caller's description.
    qltest::setScenePictures(layout.camera, mosaic, layout.sensor[5], layout.sensor[6], int(layout.imageWidth),
                             int(layout.imageHeight));
    return p02CameraFile(layout, qltest::makeRggbMosaic10(mosaic));
}

qltest::Bytes p02CodedData(const P02FileLayout& layout, const qltest::SensorPlane& plane)
{
    // Numbers above 1 are all coded with set 2, while record 0x1835 stores the number as given.
    const int set = int(layout.tableSet <= 1 ? layout.tableSet : 2);
    return qltest::encodeSensorData(plane, set, qltest::SampleForm::TenBitWhole).coded;
}

qltest::Bytes p02CameraFile(const P02FileLayout& layout, const qltest::SensorPlane& plane, const qltest::Bytes* coded)
{
    if (layout.sensor.size() != 17)
        throw std::invalid_argument("a sensor record has 17 words");
    // When coded is given, plane is not used. The two offsets add up to 514 by default, and
    // kP02CodedDataOffset holds only for that sum.
    const qltest::Bytes data = coded ? *coded : p02CodedData(layout, plane);
    // The coded data starts as many bytes into the record as the decoder record's two offsets
    // say; the cameras leave them zero.
    const qltest::Bytes sensorData =
        qltest::concat({qltest::Bytes(size_t(layout.codedOffsetA) + layout.codedOffsetB, 0), data});

    // Words 6 to 45 take the packed samples and must start at zero, because the loop below only
    // sets bits.
    std::vector<uint16_t> sample = qltest::recordWords(51, {{0, layout.sample[0]},
                                              {1, layout.sample[1]},
                                              {2, layout.sample[2]},
                                              {3, layout.sample[3]},
                                              {4, layout.sample[4]},
                                              {5, layout.sample[5]},
                                              {46, layout.sampleTail}});
    for (size_t c = 0; c < 4; ++c)
        sample[47 + c] = layout.sampleBlack[c];
    // Each row of eight samples fills five words from their top bit down; the pixel words
    // (width x height x bits / 8 bytes of them) are scrambled as 32-bit little-endian words.
    for (size_t row = 0; row < 8; ++row)
        for (size_t bit = 0; bit < 80; ++bit) {
            // Bit 0 is the top bit of the row's first sample. Sample 1 covers bits 10 to 19, so
            // its upper six bits end one word and its lower four begin the next.
            const uint16_t value = layout.samples[row * 8 + bit / 10] & 0x3FF;
            if ((value >> (9 - bit % 10)) & 1)
                sample[6 + row * 5 + bit / 16] |= uint16_t(0x8000u >> (bit % 16));
        }
    // The first word of each pair is the low half. The loop stops before word 46, so the tail and
    // the black levels stay unscrambled, and a key of 0 changes nothing.
    for (size_t i = 6; i + 1 < 46; i += 2) {
        const uint32_t word = (uint32_t(sample[i]) | uint32_t(sample[i + 1]) << 16) ^ layout.sampleKey;
        sample[i] = uint16_t(word);
        sample[i + 1] = uint16_t(word >> 16);
    }

    std::vector<uint16_t> reference(128, 0);
    reference[0] = uint16_t(layout.referenceLevel);

    qltest::VkfHeapWriter shotValues(layout.order);
    // Signed settings are stored as two's complement, so a sharpness of -1 is written as 0xFFFF.
    shotValues.u16s(0x1028, {layout.flashMix[0], layout.flashMix[1], 0, 0})
        .u16s(0x102c, reference)
        .bytes(0x0032, layout.awbBlock.empty() ? qltest::Bytes(2048, 0) : layout.awbBlock)
        .bytes(0x0041, qltest::Bytes(256, 0))
        .u16s(0x1029, {layout.r1029, 0, 0, 0})
        .u16s(0x102a, qltest::recordWords(33, {{0, layout.shotCode},
                                 {3, uint16_t(layout.sceneLevel)},
                                 {5, uint16_t(layout.limitLevel)},
                                 {7, layout.shotWhiteBalance}}))
        .u16s(0x102d, qltest::recordWords(46, {{0, layout.settingsCode},
                                 {13, uint16_t(layout.luminance)},
                                 {14, uint16_t(layout.colour)},
                                 {15, uint16_t(layout.sharpness)},
                                 {28, uint16_t(layout.lightCode)},
                                 {40, layout.effect}}))
        .u16s(0x1030, sample)
        .u32s(0x1834, {layout.codecId})
        .u16s(0x1031, layout.sensor)
        .u32s(0x1835, {layout.tableSet, layout.codedOffsetA, layout.codedOffsetB, layout.decoderWord3})
        .bytes(0x0036, layout.developRecord.empty() ? p02CameraTuning() : layout.developRecord);
    qltest::putPreviewSize(shotValues, layout.camera);

    qltest::VkfHeapWriter capture(layout.order);
    capture.u32s(0x1814, {0});

    qltest::VkfHeapWriter properties(layout.order);
    properties.u32s(0x1803, {layout.version, qltest::floatBits(layout.versionNumber)})
        .u32s(0x1810, {layout.imageWidth, layout.imageHeight, qltest::floatBits(layout.aspect), 0, layout.imageWords[0],
                       layout.imageWords[1], layout.imageWords[2]})
        .u16s(0x100a, {layout.r100a});
    qltest::putShotRecords(properties, layout.camera);
    // The inner heaps are filled before this point, since properties takes them in here and is
    // itself taken in by root.
    properties.subHeap(0x3003, capture).subHeap(0x2807, qltest::namesHeap(layout.camera, layout.order)).subHeap(0x300b, shotValues);

    qltest::VkfHeapWriter root(layout.order);
    // This record has to come first: kP02CodedDataOffset expects it directly after the 26-byte
    // header.
    root.bytes(kSensorDataRecord, sensorData);
    qltest::putEmbeddedImages(root, layout.camera);
    root.subHeap(0x300A, properties);
    return qltest::vkfHeapImage(root, "KMDR");
}

}  // namespace rawtest
