#include "Ec223SceneFile.h"

#include "Ec223CameraFile.h"
#include "Ec223DevelopTuning.h"
#include "JpegWriter.h"

namespace rawtest {

namespace {

// The frame: the 4000 x 3000 area the develops make, with the columns and lines around it that
// the full-size graph's windows read.
constexpr int kWidth = 4008, kHeight = 3002;
constexpr int kLeft = 4, kTop = 1, kAreaWidth = 4000, kAreaHeight = 3000;
// The slices the camera cuts its strip into: three of 1336 columns.
constexpr qltest::StripSlices kSlices = {2, 1336, 1336};
// The settings record's own length in bytes (its first word) and its record mode: 7, a RAW
// shot the camera stores in a TIFF file.
constexpr uint16_t kSettingsBytes = 92;
constexpr uint16_t kRecordModeTiffRaw = 7;

// The image the camera stores beside its strip: each pixel the means of the red, green and blue
// sites of one 8 x 8 block of the area, at four times the sensor's scale, as the module's
// reduced planes hold them.
qltest::Bytes storedEighth(const qltest::SensorPlane& plane, int width, int height, qltest::Endian order)
{
    qltest::Bytes image;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int sums[3] = {}, counts[3] = {};
            for (int v = kTop + 8 * y; v < kTop + 8 * y + 8; ++v)
                for (int u = kLeft + 8 * x; u < kLeft + 8 * x + 8; ++u) {
                    const int site = v % 2 == 0 && u % 2 == 0 ? 0 : v % 2 == 1 && u % 2 == 1 ? 2 : 1;
                    sums[site] += plane.samples[size_t(v) * size_t(plane.width) + size_t(u)];
                    ++counts[site];
                }
            for (int c = 0; c < 3; ++c) {
                const uint16_t sample = uint16_t(4 * sums[c] / counts[c]);
                // In the file's byte order, as its other 16-bit values.
                if (order == qltest::Endian::Big)
                    image.push_back(uint8_t(sample >> 8)), image.push_back(uint8_t(sample));
                else
                    image.push_back(uint8_t(sample)), image.push_back(uint8_t(sample >> 8));
            }
        }
    return image;
}

}  // namespace

const std::vector<uint16_t> kEc223Sensor = {
    34, kWidth, kHeight, 0, 0, kLeft, kTop, kLeft + kAreaWidth - 1, kTop + kAreaHeight - 1, 0, 0, 0, 0, 0, 0, 0, 0};

qltest::MosaicOptions ec223Mosaic()
{
    qltest::MosaicOptions m;
    m.width = kWidth;
    m.height = kHeight;
    m.blackLevel = 128;
    return m;
}

qltest::Bytes ec223SceneFile(const qltest::MosaicOptions& mosaic, qltest::Endian order)
{
    Ec223File f;
    f.content.order = order;
    f.plane = qltest::makeRggbMosaic(mosaic);
    qltest::Vk2FileContent& c = f.content;
    c.sensorLayout = kEc223Sensor;
    c.rawStrip = qltest::losslessStrip(f.plane.samples, kWidth, kHeight, kSlices);
    c.slices = {kSlices.count, kSlices.width, kSlices.lastWidth};
    ec223AcceptedTuning(c);
    ec223DevelopTuning(c);
    // The camera's own white balance at the shot: the scene's light.
    ec223ShotLight(c, ec223LightOf(mosaic.response));
    c.cameraSettings[0] = kSettingsBytes;
    c.cameraSettings[9] = kRecordModeTiffRaw;
    c.imageWidth = kAreaWidth / 8;
    c.imageHeight = kAreaHeight / 8;
    c.image = storedEighth(f.plane, c.imageWidth, c.imageHeight, order);
    c.make = "Orvan";
    c.model = "Orvan EC223";
    c.dateTimeOriginal = "2021:07:04 12:34:56";
    c.apertureApex = 5;  // f/5.6
    c.shutterApex = 7;   // 1/128 s
    c.pixelWidth = kAreaWidth;
    c.pixelHeight = kAreaHeight;
    c.previewWidth = 1600;
    c.previewHeight = 1200;
    c.previewJpeg = qltest::encodeJpegOf(1600, 1200, 3, qltest::scenePicture(mosaic, kLeft, kTop, kAreaWidth, kAreaHeight, 1600, 1200));
    c.thumbnailJpeg = qltest::encodeJpegOf(160, 120, 3, qltest::scenePicture(mosaic, kLeft, kTop, kAreaWidth, kAreaHeight, 160, 120));
    return f.bytes();
}

}  // namespace rawtest
