/*
 * Builds a synthetic VK2 file in memory: the scene mosaic is made first, then the sensor record
 * and the coded strip are taken from the same dimensions. The result keeps its content
 * unserialised, so a test can still alter records, for instance with the accepted tuning, before
 * bytes() writes the file. The tuning step overwrites selected words only and leaves the others as
 * they were.
 */
#include "Ec223CameraFile.h"

namespace rawtest {

std::vector<uint16_t> ec223SensorRecord(int width, int height)
{
    std::vector<uint16_t> r(17, 0);
    r[0] = 34;
    r[1] = uint16_t(width);
    r[2] = uint16_t(height);
    r[5] = 4;
    r[6] = 1;
    // Bounds are inclusive: at width 424 the area runs from column 4 to 419, leaving 420 to 423 as
    // margin.
    r[7] = uint16_t(width - 5);
    r[8] = uint16_t(height - 2);
    return r;
}

namespace {

// Stores v low byte first, whatever the file's byte order; the record must already reach
// byteOffset + 4. For example, -100 becomes 9C FF FF FF.
void put(qltest::Bytes& record, uint32_t byteOffset, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        record[byteOffset + uint32_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
}

}  // namespace

void ec223AcceptedTuning(qltest::Vk2FileContent& c)
{
    qltest::Bytes& w = c.wbData;
    put(w, 0, 4);  // version
    for (uint32_t k = 0; k < 10; ++k) {
        const uint32_t e = 8 + 32 * k;
        put(w, e, 1024), put(w, e + 4, 1800), put(w, e + 8, 1500), put(w, e + 12, 1024);
        put(w, e + 16, int32_t(5000 + k)), put(w, e + 24, int32_t(k));
    }
    put(w, 360, 64);                                // black level
    put(w, 388, 200), put(w, 392, 200);             // calibration point 1
    put(w, 396, 100), put(w, 400, 200);             // centre
    put(w, 404, 100), put(w, 408, 300);             // calibration point 2
    put(w, 460, 100);                               // tint scale
    put(w, 464, 1024), put(w, 476, 1024);           // the coordinate map
    const int32_t bounds[4][2] = {{-10000, 0}, {1, 10000}, {10001, 20000}, {20001, 30000}};
    // The upper bound goes before the lower one; each range starts one above the previous end, so
    // none overlap.
    for (uint32_t k = 0; k < 4; ++k)
        put(w, 480 + 24 * k + 8, bounds[k][1]), put(w, 480 + 24 * k + 12, bounds[k][0]);
    for (uint32_t i = 0; i < 6; ++i)
        put(w, 576 + 4 * i, int32_t(-500 + 200 * i)), put(w, 600 + 4 * i, int32_t(2000 + 1600 * i));
    for (uint32_t at : {636u, 640u, 644u, 648u, 656u, 668u})
        put(w, at, 100);                            // the light: a sum of 600
    put(w, 676, 1000), put(w, 688, 2048);           // the luminance-mix ratio

    qltest::Bytes& t = c.tuningC;
    // Offsets written 4 * n count words, the others bytes. Words 1384 to 1389 get 1000 to 6000,
    // and the next loop continues the ascent with 7000 to 11000.
    for (uint32_t i = 0; i < 6; ++i) {
        put(t, 4 * (1384 + i), int32_t(1000 * (i + 1)));
        put(t, 4 * (1812 + i), int32_t(100 * (i + 1)));
        put(t, 7148 + 4 * i, int32_t(100 * (i + 1)));
    }
    for (uint32_t i = 0; i < 5; ++i)
        put(t, 4 * (1390 + i), int32_t(7000 + 1000 * i));
    put(t, 4 * 1395, -100), put(t, 4 * 1396, -80), put(t, 4 * 1397, -50), put(t, 4 * 1398, 50);
    for (uint32_t row = 0; row < 13; ++row)
        put(t, 6740 + 24 * row, int32_t(10 * row));
    put(t, 4 * 1763, -15);
}

Ec223File ec223File(int width, int height, const qltest::StripSlices& slices, qltest::Endian order,
                    const qltest::LosslessStripOptions& strip)
{
    qltest::MosaicOptions m;
    m.width = width;
    m.height = height;
    return ec223File(m, slices, order, strip);
}

Ec223File ec223File(const qltest::MosaicOptions& m, const qltest::StripSlices& slices, qltest::Endian order,
                    const qltest::LosslessStripOptions& strip)
{
    Ec223File f;
    f.plane = qltest::makeRggbMosaic(m);
    f.content.order = order;
    f.content.sensorLayout = ec223SensorRecord(m.width, m.height);
    f.content.rawStrip = qltest::losslessStrip(f.plane.samples, m.width, m.height, slices, strip);
    // Must repeat the slicing the strip was coded with.
    f.content.slices = {slices.count, slices.width, slices.lastWidth};
    return f;
}

}  // namespace rawtest
