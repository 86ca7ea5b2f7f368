#include "P01CameraFile.h"

#include "RawMosaic.h"
#include "VkfHeapWriter.h"

namespace rawtest {

namespace {

constexpr uint16_t kSensorDataRecord = 0x2005;


qltest::Bytes orZeros(const qltest::Bytes& b, size_t size)
{
    return b.empty() ? qltest::Bytes(size, 0) : b;
}

// A heap that leaves out the records the description omits.
class Records {
public:
    Records(qltest::VkfHeapWriter& heap, const std::set<uint16_t>& omitted) : heap_(heap), omitted_(omitted) {}
    Records& u16s(uint16_t tag, const std::vector<uint16_t>& v)
    {
        if (!omitted_.count(tag))
            heap_.u16s(tag, v);
        return *this;
    }
    Records& u32s(uint16_t tag, const std::vector<uint32_t>& v)
    {
        if (!omitted_.count(tag))
            heap_.u32s(tag, v);
        return *this;
    }
    Records& bytes(uint16_t tag, const qltest::Bytes& v)
    {
        if (!omitted_.count(tag))
            heap_.bytes(tag, v);
        return *this;
    }

private:
    qltest::VkfHeapWriter& heap_;
    const std::set<uint16_t>& omitted_;
};

// A coefficient of a settings record: a signed 12-bit mantissa, times the power of two of the
// top four bits.
uint16_t codedCoefficient(int32_t v)
{
    uint32_t exponent = 0;
    while ((v >> exponent) < -2048 || (v >> exponent) > 2047)
        ++exponent;
    return uint16_t((uint32_t(v >> exponent) & 0xFFF) | exponent << 12);
}

void putWord(qltest::Bytes& b, size_t at, uint16_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

}  // namespace

qltest::Bytes p01AdjustTable(uint16_t codec)
{
    qltest::Bytes t(2048, 0);
    putWord(t, 0, codec);
    // The gains a click on nothing falls back to: none.
    for (size_t k = 0; k < 4; ++k)
        putWord(t, 66 + 2 * k, 1024);
    // One colour rendering for every light: two colour differences that undo the filters'
    // overlap of the kit's scenes (a fifth of each other colour) and a luminance of the usual
    // weights, as coefficients of 1/1024 on the sites G (row 0), R, G (row 1) and B. The
    // differences are (R - Y) and (B - Y) of the corrected colour, 2.5 times those of the
    // recorded one.
    const int32_t k[8] = {-1792, -282, 302, 307, 302, 113, 768, 2278};
    for (size_t record = 0; record < 9; ++record) {
        const size_t at = 584 + 32 * record;
        for (size_t i = 0; i < 8; ++i)
            putWord(t, at + 8 + 2 * i, codedCoefficient(k[i]));
    }
    return t;
}

P01FileLayout p01FileLayout(uint32_t modelId)
{
    P01FileLayout s;
    s.modelId = modelId;
    uint16_t originX = 1048, originY = 783;
    if (modelId == 0x03010000) {
        s.sensor = {34, 1944, 1416, 1, 1, 24, 13, 1879, 1404, 1912, 13, 1915, 1404, 0, 0, 0, 0};
        originX = 952;
        originY = 709;
    } else {
        s.sensor = {34, 2144, 1560, 1, 1, 24, 15, 2071, 1550, 2108, 15, 2111, 1550, 0, 0, 0, 0};
    }
    s.camera = qltest::cameraRecords(modelId == 0x03010000 ? "Orvan EC301" : "Orvan EC404");
    s.wbAdjust = p01AdjustTable(modelId == 0x03010000 ? 0x0301 : 0x0404);
    s.imageWidth = uint32_t(s.sensor[7] - s.sensor[5] + 1);
    s.imageHeight = uint32_t(s.sensor[8] - s.sensor[6] + 1);
    s.whiteSample[0] = 102;
    s.whiteSample[1] = 8;
    s.whiteSample[2] = 8;
    s.whiteSample[3] = originX;
    s.whiteSample[4] = originY;
    s.whiteSample[5] = 10;
    s.whiteSample[46] = 4;
    return s;
}

std::array<uint16_t, 51> p01WhiteSample(const std::vector<uint16_t>& samples, uint16_t column, uint16_t row,
                                        const uint16_t black[4], uint32_t key)
{
    std::array<uint16_t, 51> w{};
    w[0] = 102;
    w[1] = 8;
    w[2] = 8;
    w[3] = column;
    w[4] = row;
    w[5] = 10;
    w[46] = 4;
    for (size_t c = 0; c < 4; ++c)
        w[47 + c] = black[c];
    for (size_t bit = 0; bit < 640; ++bit)
        if ((samples[bit / 10] >> (9 - bit % 10)) & 1)
            w[6 + bit / 16] |= uint16_t(0x8000u >> (bit % 16));
    for (size_t i = 6; i < 46; i += 2) {
        const uint32_t v = (uint32_t(w[i]) | uint32_t(w[i + 1]) << 16) ^ key;
        w[i] = uint16_t(v);
        w[i + 1] = uint16_t(v >> 16);
    }
    return w;
}

qltest::MosaicOptions p01Mosaic(const P01FileLayout& layout)
{
    qltest::MosaicOptions m;
    m.width = layout.sensor[1];
    m.height = layout.sensor[2];
    m.opticalBlackFirst = layout.sensor[9];
    m.opticalBlackLast = layout.sensor[11] + 1;
    return m;
}

qltest::SensorPlane p01Plane(const P01FileLayout& layout)
{
    return qltest::makeRggbMosaic10(p01Mosaic(layout));
}

qltest::Bytes p01SceneFile(P01FileLayout layout, const qltest::MosaicOptions& mosaic)
{
    qltest::setScenePictures(layout.camera, mosaic, layout.sensor[5], layout.sensor[6], int(layout.imageWidth),
                             int(layout.imageHeight));
    return p01CameraFile(layout, qltest::makeRggbMosaic10(mosaic));
}

qltest::Bytes p01CodedData(const P01FileLayout& layout, const qltest::SensorPlane& plane)
{
    const int set = int(layout.decoder[0] <= 1 ? layout.decoder[0] : 2);
    return qltest::encodeSensorData(plane, set, qltest::SampleForm::TenBitWhole).coded;
}

qltest::Bytes p01CameraFile(const P01FileLayout& layout, const qltest::SensorPlane& plane, const qltest::Bytes* coded)
{
    const qltest::Bytes data = coded ? *coded : p01CodedData(layout, plane);
    const qltest::Bytes sensorData =
        qltest::concat({qltest::Bytes(size_t(layout.decoder[1]) + layout.decoder[2], 0), data});

    qltest::VkfHeapWriter shotValues(layout.order);
    Records(shotValues, layout.omitted)
        .u16s(0x1028, {layout.flash[0], layout.flash[1], 0, 0})
        .bytes(0x102c, orZeros(layout.cameraInfo, 256))
        .bytes(0x0032, orZeros(layout.wbAdjust, 2048))
        .u16s(0x1029, {layout.r1029, 0, 0, 0})
        .u16s(0x102a, qltest::recordWords(25, {{0, layout.shotCode}, {3, layout.sceneLevel}}))
        .u16s(0x102d, qltest::recordWords(32, {{0, layout.settingsCode}, {28, layout.lightCode}}))
        .u16s(0x1030, std::vector<uint16_t>(layout.whiteSample.begin(), layout.whiteSample.end()))
        .u32s(0x1834, {layout.modelId})
        .u16s(0x1031, std::vector<uint16_t>(layout.sensor.begin(), layout.sensor.end()))
        .u32s(0x1835, {layout.decoder[0], layout.decoder[1], layout.decoder[2], layout.decoder[3]})
        .bytes(0x0036, orZeros(layout.cameraParams, 2044));
    qltest::putPreviewSize(shotValues, layout.camera);

    qltest::VkfHeapWriter firmware(layout.order);
    Records(firmware, layout.omitted).u32s(0x180b, {layout.r180b});
    qltest::VkfHeapWriter names(layout.order);
    const std::string makerAndModel = std::string("Orvan") + '\0' + layout.camera.modelName;
    if (!layout.omitted.count(0x080a))
        names.text(0x080a, std::string_view(makerAndModel));
    names.subHeap(0x3004, firmware);
    qltest::VkfHeapWriter capture(layout.order);
    Records(capture, layout.omitted).u32s(0x1814, {0});

    qltest::VkfHeapWriter properties(layout.order);
    Records(properties, layout.omitted)
        .u32s(0x1803, {layout.formatWord, qltest::floatBits(layout.compression)})
        .u32s(0x1810, {layout.imageWidth, layout.imageHeight, qltest::floatBits(layout.aspect), 0,
                       layout.imageWords[0], layout.imageWords[1], layout.imageWords[2]})
        .u16s(0x100a, {layout.targetType});
    qltest::putShotRecords(properties, layout.camera);
    properties.subHeap(0x3003, capture).subHeap(0x2807, names).subHeap(0x300b, shotValues);

    qltest::VkfHeapWriter root(layout.order);
    root.bytes(kSensorDataRecord, sensorData);
    qltest::putEmbeddedImages(root, layout.camera);
    root.subHeap(0x300A, properties);
    return qltest::vkfHeapImage(root, "KMDR");
}

}  // namespace rawtest
