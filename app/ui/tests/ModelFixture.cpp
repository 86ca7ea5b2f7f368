/*
 * Supplies the model tests with their surroundings and with picture files made on the spot. SetUp
 * points the bundle and the strings at the test's resources, puts the fake alerts in place and
 * creates the model; TearDown undoes this in reverse. JPEG, BMP and PICT files go through the
 * program's own writer from one gradient, while TIFFs and BMPs of chosen depths are put together
 * field by field. Each writer returns the path in the scratch folder, even when writing failed,
 * and reports the failure as a test expectation.
 */
#include "ModelFixture.h"

#include "image/BmpFormat.h"
#include "image/ImageFile.h"
#include "image/PictFormat.h"
#include "ui/MainBundle.h"
#include "ui/StringsTable.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include <tiffio.h>

#include <vector>

namespace {

// The first channel runs from 0 to 255 across, the second from 0 to 255 down, and the third along
// the diagonal, starting over after 255. The max keeps a picture one pixel wide or high from
// dividing by zero.
platform::RgbImage Gradient(int width, int height)
{
    platform::RgbImage image;
    image.Resize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = image.pixel(x, y);
            p[0] = uint8_t(x * 255 / std::max(1, width - 1));
            p[1] = uint8_t(y * 255 / std::max(1, height - 1));
            p[2] = uint8_t((x + y) & 0xFF);
        }
    return image;
}

std::string Native(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Appends the lowest bytes of the value, least significant first, as BMP fields need them: 1078 in
// 4 bytes becomes 54, 4, 0, 0.
void PutLE(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

}  // namespace

void ModelTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    platform::MainBundle::setBundlePath(PANOQUILT_BUNDLE_DIR);
    platform::StringsTable::reloadMainTable();
    // The service gets a pointer to the fixture's own member, so TearDown has to take it out again
    // before the fixture goes.
    platform::AlertService::replace(&alerts);
    model = std::make_unique<CQLTImageModel>();
}

void ModelTest::TearDown()
{
    // The model goes while the fake is still installed, so an alert raised during its destruction
    // would not reach the real service.
    model.reset();
    platform::AlertService::replace(nullptr);
}

QString ModelTest::text(const char* key)
{
    return platform::LocalizedString(key);
}

void ModelTest::letDeferredAlertFire()
{
    // Waits 400 ms, a little longer than the 0.3 s delay, with the event loop running so that the
    // timer can fire.
    QTest::qWait(400);
    QCoreApplication::processEvents();
}

QString ModelTest::writeJpeg(const QString& name, int width, int height)
{
    const QString file = path(name);
    EXPECT_TRUE(platform::WriteImageFile(Native(file), platform::ImageFormat::Jpeg, Gradient(width, height)).ok());
    return file;
}

QString ModelTest::writeBmp(const QString& name, int width, int height)
{
    const QString file = path(name);
    EXPECT_TRUE(platform::WriteImageFile(Native(file), platform::ImageFormat::Bmp, Gradient(width, height)).ok());
    return file;
}

QString ModelTest::writePict(const QString& name, int width, int height)
{
    const QString file = path(name);
    EXPECT_TRUE(platform::WriteImageFile(Native(file), platform::ImageFormat::Pict, Gradient(width, height)).ok());
    return file;
}

QString ModelTest::writeTiff(const QString& name, int width, int height, int samples, int bitsPerSample, bool palette)
{
    const QString file = path(name);
    TIFF* tiff = TIFFOpen(Native(file).c_str(), "w");
    EXPECT_NE(tiff, nullptr);
    // The expectation above does not end the function, so a failed open has to return here before
    // the handle is used.
    if (!tiff)
        return file;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(bitsPerSample));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(height));
    const uint16_t photometric = palette ? PHOTOMETRIC_PALETTE : samples == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB;
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    std::vector<uint16_t> map(size_t(1) << bitsPerSample);
    if (palette) {
        // Spreads the entries evenly over 16 bits: with 8 bits a sample, entry i becomes i * 257.
        // The same map for all three colours makes the palette grey.
        for (size_t i = 0; i < map.size(); ++i)
            map[i] = uint16_t(i * 65535 / (map.size() - 1));
        TIFFSetField(tiff, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
    }
    // Rounds up to whole bytes, as samples may be smaller than one: 10 pixels of 1 bit take 2
    // bytes.
    const size_t rowBytes = (size_t(width) * samples * bitsPerSample + 7) / 8;
    std::vector<uint8_t> row(rowBytes);
    for (int y = 0; y < height; ++y) {
        for (size_t i = 0; i < rowBytes; ++i)
            row[i] = uint8_t(i + y);
        TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0);
    }
    TIFFClose(tiff);
    return file;
}

QString ModelTest::writeBmpOfDepth(const QString& name, int width, int height, int bits)
{
    const uint32_t colours = bits <= 8 ? 1u << bits : 0;
    // BMP rows are padded to multiples of 4 bytes: 10 pixels of 4 bits are 40 bits, which take 8
    // bytes.
    const uint32_t stride = (uint32_t(width) * bits + 31) / 32 * 4;
    // The pixels follow the two headers, 14 and 40 bytes, and 4 bytes per palette entry: 1078 for
    // 8 bits, 54 for 16.
    const uint32_t pixelsAt = 54 + colours * 4;
    std::vector<uint8_t> bytes{'B', 'M'};
    PutLE(bytes, pixelsAt + stride * uint32_t(height), 4);
    PutLE(bytes, 0, 4);
    PutLE(bytes, pixelsAt, 4);
    PutLE(bytes, 40, 4);
    PutLE(bytes, uint32_t(width), 4);
    PutLE(bytes, uint32_t(height), 4);
    PutLE(bytes, 1, 2);
    PutLE(bytes, uint32_t(bits), 2);
    // Six zero fields end the header: no compression, and a count of 0 colours, which means the
    // full palette of the depth.
    for (int i = 0; i < 6; ++i)
        PutLE(bytes, 0, 4);
    for (uint32_t i = 0; i < colours; ++i) {
        // With 16 colours the greys are 17 apart. At 16 bits the loop does not run, so colours - 1
        // never divides there.
        const uint8_t grey = uint8_t(i * 255 / (colours - 1));
        bytes.insert(bytes.end(), {grey, grey, grey, 0});
    }
    for (int y = 0; y < height; ++y)
        for (uint32_t i = 0; i < stride; ++i)
            bytes.push_back(uint8_t(i * 7 + y));
    const QString file = path(name);
    EXPECT_TRUE(platform::WriteWholeFile(Native(file), bytes).ok());
    return file;
}
