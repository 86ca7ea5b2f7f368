#include "P01CameraFile.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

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

std::array<int16_t, 4> p01LightGains(int x)
{
    // Channels 0 ... 3 are the sites B, G (row 1), R and G (row 0); a light at x records
    // B 1 - x / 1024, R 1 + x / 1024 of a grey, G 1.
    const double level[4] = {1 - x / 1024.0, 1, 1 + x / 1024.0, 1};
    std::array<int16_t, 4> g{};
    for (size_t c = 0; c < 4; ++c)
        g[c] = int16_t(std::lround(1024 / level[c]));
    return g;
}

std::array<double, 3> p01LightResponse(int x)
{
    const double r = 1 + x / 1024.0, g = 1, b = 1 - x / 1024.0;
    const double top = std::max({r, g, b});
    return {r / top, g / top, b / top};
}

namespace {

// Normalised x of the table below: raw -800 ... 800 onto 0 ... 256.
int normalisedX(int x)
{
    return (x + 800) * 256 / 1600;
}

}  // namespace

qltest::Bytes p01AdjustTable(uint16_t codec)
{
    qltest::Bytes t(2048, 0);
    const auto put = [&](size_t at, int v) { putWord(t, at, uint16_t(int16_t(v))); };
    const auto putGains = [&](size_t at, int x) {
        const std::array<int16_t, 4> g = p01LightGains(x);
        for (size_t c = 0; c < 4; ++c)
            put(at + 2 * c, g[c]);
    };
    const auto putCorners = [&](size_t at, int w0, int w1, int w2, int w3) {
        put(at, w0);
        put(at + 2, w1);
        put(at + 4, w2);
        put(at + 6, w3);
    };
    put(0, codec);
    // The band's reference gains of the two greens: the white locus has its greens at 1.
    for (size_t at : {4, 8, 12, 16})
        put(at, 1024);
    // Raw x and y from -800 to 800 onto normalised 0 ... 256.
    put(34, 800);
    put(36, 800);
    put(38, -800);
    put(40, -800);
    // Base gains: daylight at every scene level; the presets' lights; the flash's light for
    // every light code.
    putGains(50, kP01Daylight);
    putGains(58, kP01Daylight);
    for (size_t preset = 0; preset < 5; ++preset)
        putGains(66 + 8 * preset, kP01PresetLights[preset]);
    for (size_t at = 98; at <= 130; at += 8)
        putGains(at, kP01PresetLights[4]);
    // The white locus y = -x in four segments of 352 between the ends of the accepted range.
    for (size_t k = 0; k < 4; ++k) {
        const size_t at = 146 + 12 * k;
        put(at, k == 3 ? -1 : 0);
        put(at + 2, k == 0 ? -1 : 0);
        put(at + 4, -1024);
        put(at + 6, 0);
        put(at + 8, -704 + 352 * int(k + 1));
        put(at + 10, -704 + 352 * int(k));
    }
    // Accepted x: range 0 the whole locus, ranges 1 ... 9 from its lower end up to the nine
    // zone bounds.
    const int bounds[9] = {-704, -512, -320, -160, 0, 160, 320, 512, 704};
    for (size_t k = 0; k < 10; ++k) {
        const size_t at = 194 + 10 * k;
        put(at, k == 9 ? -1 : 0);
        put(at + 2, k == 0 ? -1 : 0);
        put(at + 6, k == 0 ? 704 : bounds[k - 1]);
        put(at + 8, -704);
    }
    // A grey lies within 100 of the locus at every scene level, for every light source.
    put(316, 100);
    put(318, 100);
    for (size_t at : {322, 324, 326})
        put(at, 100);
    put(340, 0);
    put(342, 1000);
    put(376, 0);
    put(378, 500);
    put(380, 1000);
    // The band: the locus's y in normalised units (256 - n) at five points of n.
    for (size_t k = 0; k < 5; ++k) {
        put(398 + 2 * k, 64 * int(k));
        put(408 + 2 * k, 256 - 64 * int(k));
    }
    // Weights: the automatic setting the whole locus, each preset a narrow window around its
    // light's x, so that a preset keeps the colour of its light.
    putCorners(442, 10, 16, 240, 246);
    putCorners(450, 10, 16, 240, 246);
    for (size_t preset = 0; preset < 5; ++preset) {
        const int n = normalisedX(kP01PresetLights[preset]);
        putCorners(458 + 8 * preset, n - 20, n - 2, n + 2, n + 20);
    }
    for (size_t at : {506, 514})
        putCorners(at, 100, -100, 100, -100);
    putCorners(522, 0, 1000, 0, 1000);
    // Distances from the locus (normalised y) that the final limit lets through.
    put(530, 1000);
    put(532, 0);
    put(534, 1000);
    put(536, 0);
    for (size_t at : {538, 540, 542, 544, 546})
        put(at, 20);
    putCorners(548, 0, 64, 192, 256);
    put(562, 32767);
    put(564, 32767);
    for (size_t k = 0; k < 6; ++k)
        put(568 + 2 * k, normalisedX(kP01KelvinLights[k]));
    put(872, 20);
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

qltest::Bytes p01CameraParams()
{
    // The record's 2044 bytes hold the 2038-byte table and room to spare.
    qltest::Bytes t(2044, 0);
    const auto put = [&](size_t at, std::initializer_list<int> words) {
        for (const int w : words) {
            putWord(t, at, uint16_t(int16_t(w)));
            at += 2;
        }
    };
    // Id, version and size; the wide and the chroma kernel; the 5 x 5 median of the colour
    // differences on, since the planes are filled bilinearly, each colour difference pairs two
    // sites a column apart, and without the median an edge across the rows takes a colour that
    // flips with its column parity; the green swap off.
    put(0, {1028, 1, 2038, 0, 1, 0, 1, 1, 0, 0});
    // Directional record and the peaking and smoothing codes of kernel settings -1, 0 and +1.
    put(20, {0, 3, 3, 128, 24, 8});
    put(32, {0, 3, 3, 128, 42, 10});
    put(44, {0, 3, 3, 128, 55, 11});
    // Detail, level-gain and kernel codes of the three kernel settings.
    const std::initializer_list<int> detailHead = {1, 11, 64, 0, 5, 0, 64, 12, 21, 5, 1, 5, -6, 0, 10};
    const std::initializer_list<int> detailLow = {0, 0, 3, 3, 3, 0, 0, 0, 16, 33, 5, 1, 5, -8, 0, 16,
                                                  16, 33, 5, 1, 5, -8, 0, 16};
    const std::initializer_list<int> detailHigh = {22, 23, 0, 1, 5, -1, -5, 6, 16, 27, 5, 2, 5, -6, 0, 16,
                                                   16, 27, 5, 2, 5, -6, 0, 16};
    const int levelKnee[3] = {144, 192, 224};
    for (size_t setting = 0; setting < 3; ++setting) {
        const size_t at = 56 + 92 * setting;
        put(at, detailHead);
        put(at + 30, setting == 2 ? detailHigh : detailLow);
        put(at + 78, {0, 2, 2, levelKnee[setting], 1, 1, 7});
    }
    // Luminance curves of curve settings -1, 0 and +1; one RGB curve for all three.
    put(332, {92, 0, 445, -154, 0, 0, 60, 445, -83, 1, 0, 113, 467, -50, 2, 0, 155, 287, -18, 2, 0, 195, 367, -61, 3,
              0, 1024, 208, 110, 0, 0, 1});
    put(396, {92, 0, 410, -135, 0, 0, 56, 427, -54, 1, 0, 112, 289, -33, 1, 0, 163, 337, -37, 2, 0, 203, 267, -37, 3,
              0, 1024, 213, 90, 0, 0, 1});
    put(460, {92, 0, 154, 65, 0, 0, 36, 494, -62, 1, 0, 101, 338, -35, 1, 0, 162, 420, -48, 2, 0, 211, 313, -53, 3,
              0, 1024, 222, 82, 0, 0, 1});
    for (const size_t at : {908, 998, 1088})
        put(at, {-128, -15, 0, 64, 0, 0, 0, 92, 0, 292, -49, 0, 0, 0, 46, 440, -65, 1, 0, 0, 102, 276, -23, 1, 0, 0, 154,
                 381, -24, 2, 0, 0, 207, 485, -57, 3, 0, 0, 1024, 226, 128, 0, 0, 1, 0});
    // Excess gains (Cb index and range, Cr index and range, Cr negated) and the threshold code.
    put(1732, {0, 2, 0, 0, 1, 3});
    for (const size_t at : {1788, 1804, 1820})
        put(at, {3, 3, 7, 4, 16, 96, 128, 128});
    for (const size_t at : {1868, 1878, 1888})
        put(at, {128, 14, 14, 255, 128});
    // Level offsets, then the chroma gains (Cb, Cr) of chroma settings -1, 0 and +1.
    put(2018, {512, 64, 64, 64, 76, 76, 176, 176, 255, 255});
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
    s.cameraParams = p01CameraParams();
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
