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
    r[7] = uint16_t(width - 5);
    r[8] = uint16_t(height - 2);
    return r;
}

Ec223File ec223File(int width, int height, const qltest::StripSlices& slices, qltest::Endian order,
                    const qltest::LosslessStripOptions& strip)
{
    Ec223File f;
    qltest::MosaicOptions m;
    m.width = width;
    m.height = height;
    f.plane = qltest::makeRggbMosaic(m);
    f.content.order = order;
    f.content.sensorLayout = ec223SensorRecord(width, height);
    f.content.rawStrip = qltest::losslessStrip(f.plane.samples, width, height, slices, strip);
    f.content.slices = {slices.count, slices.width, slices.lastWidth};
    return f;
}

}  // namespace rawtest
