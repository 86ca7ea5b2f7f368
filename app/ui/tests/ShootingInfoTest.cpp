// The shooting information of a photograph read through the binding to the image handling
// library: a stand-in library in the tests' own application folder answers scripted property
// records; without any library the photograph keeps its unknown values and opens all the same.
#include "ModelFixture.h"

#include "CameraFiles.h"
#include "TiffWriter.h"
#include "bundle/Bundle.h"
#include "image/ImageFile.h"
#include "model/CIHLApi.h"
#include "ui/MainBundle.h"

#include <QDateTime>
#include <QFileInfo>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A property record as the library writes it: id, data length, data.
std::vector<uint8_t> Record(uint16_t id, const std::vector<uint8_t>& data)
{
    // Id and length are written low byte first, whatever the host's byte order. Record(7, six
    // bytes) starts 07 00 06 00 00 00 and is 12 bytes long in all.
    std::vector<uint8_t> bytes{uint8_t(id), uint8_t(id >> 8)};
    const uint32_t length = uint32_t(data.size());
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(length >> (8 * i)));
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

// Appends the lowest bytes of the value, low byte first: Put(data, 320, 2) adds 0x40 and then
// 0x01. Higher bytes that do not fit the count are dropped.
void Put(std::vector<uint8_t>& data, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        data.push_back(uint8_t(value >> (8 * i)));
}

class StandInLibrary {
public:
    StandInLibrary()
    {
        EXPECT_EQ(platform::Bundle::OpenAtPath(PANOQUILT_STANDIN_APP_DIR "/PlugIns/orvanIHL.bundle", m_bundle), 0);
        // The plug-in's state can outlive one test, and the call counts checked below need to
        // start from nothing.
        call<void (*)()>("Double_Reset")();
    }
    void property(uint16_t askedId, const std::vector<uint8_t>& record)
    {
        // The key holds the id in decimal, so 0x8001 becomes "property:32769". The id asked for is
        // separate from the id inside the record, which lets a test script an answer that belongs
        // to another property.
        const std::string key = "property:" + std::to_string(askedId);
        call<void (*)(const char*, const void*, uint32_t)>("Double_SetBlob")(key.c_str(), record.data(),
                                                                            uint32_t(record.size()));
    }
    void status(const char* function, int32_t status)
    {
        call<void (*)(const char*, int32_t)>("Double_SetStatus")(function, status);
    }
    uint32_t calls(const char* function) { return call<uint32_t (*)(const char*)>("Double_CallCount")(function); }

private:
    // F has to be the exact signature of the exported function: the cast is unchecked, so the
    // compiler does not notice a mismatch.
    template <class F>
    F call(const char* name)
    {
        void* address = m_bundle.GetFunction(name);
        EXPECT_NE(address, nullptr) << name;
        return reinterpret_cast<F>(address);
    }
    platform::Bundle m_bundle;
};

}  // namespace

class ShootingInfoTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        platform::MainBundle::setBundlePath(PANOQUILT_STANDIN_APP_DIR);
        library = std::make_unique<StandInLibrary>();
        photo = writeJpeg("shot.jpg", 2048, 1536);
    }
    void TearDown() override
    {
        library.reset();
        platform::MainBundle::setBundlePath(PANOQUILT_BUNDLE_DIR);
        ModelTest::TearDown();
    }

    // The six records of a camera that recorded everything, the focal length by both rules.
    void scriptCamera(uint16_t stitchPosition = 0x0201, int32_t rotation = 90)
    {
        // The text is 15 characters long and is copied without its terminator; the zeros that fill
        // the 32 bytes end it.
        std::vector<uint8_t> name(32, 0);
        std::memcpy(name.data(), "Orvan Veyra S95", 15);
        library->property(0x8001, Record(0x8001, name));
        // The position sits at offsets 2 and 3 of the data, low byte first. The high byte is read
        // as x and the low byte as y, so 0x0201 gives the point (2, 1).
        library->property(3, Record(3, {0, 0, uint8_t(stitchPosition), uint8_t(stitchPosition >> 8), 0, 0, 0, 0,
                                        0, 0, 0, 0}));
        std::vector<uint8_t> angle;
        // Four bytes of angle and two of filling make six, which with the six-byte record head
        // give the 12 bytes that a caller's buffer must hold.
        Put(angle, uint32_t(rotation), 4);
        Put(angle, 0, 2);
        library->property(7, Record(7, angle));
        std::vector<uint8_t> old;  // the older rule: 10 mm over a 1/1.8 inch sensor
        for (uint32_t value : {0u, 320u, 2048u, 1536u})
            Put(old, value, 2);
        library->property(4, Record(4, old));
        // Record 4 and record 8 both describe a focal length, with different results, so a test
        // can tell from the number which of them was used.
        library->property(8, focalPlane(3));
        std::vector<uint8_t> date;
        Put(date, 1262304000u, 4);  // 2010-01-01 00:00 UTC
        library->property(0x8017, Record(0x8017, date));
    }
    // 7.2 mm on a sensor of 0.72 x 0.54 cm for a 2048 x 1536 photograph, in the given unit.
    static std::vector<uint8_t> focalPlane(uint16_t unit)
    {
        // Three fractions, each numerator first: 72/10 is 7.2 mm, and 25600/9 is about 2844.4
        // pixels per unit, across and down. 2048 / 2844.4 gives 0.72 and 1536 / 2844.4 gives 0.54,
        // which are centimetres when the unit is 3.
        std::vector<uint8_t> data;
        for (uint32_t value : {72u, 10u, 25600u, 9u, 25600u, 9u})
            Put(data, value, 4);
        Put(data, unit, 2);
        return Record(8, data);
    }

    std::unique_ptr<StandInLibrary> library;
    QString photo;
};

TEST_F(ShootingInfoTest, TheSixPropertiesAreReadAndThe35mmFocalLengthComputedFromTheFocalPlane)
{
    scriptCamera();
    CPhotoFile file;
    // The pixel size is handed over here because the focal plane record holds only a resolution;
    // the sensor's size follows from both.
    file.adopt(photo, QSizeF(2048, 1536));
    QString name;
    QPointF position;
    int32_t rotation = 0;
    double focal = 0;
    uint32_t date = 0;
    EXPECT_TRUE(file.getCameraModelName(name));
    EXPECT_TRUE(file.getStitchPos(position));
    EXPECT_TRUE(file.getRotationAngle(rotation));
    EXPECT_TRUE(file.getFocalLength(focal));
    EXPECT_TRUE(file.getShootingDateTime(date));
    EXPECT_EQ(name, "Orvan Veyra S95");
    EXPECT_EQ(position, QPointF(2, 1));
    EXPECT_EQ(rotation, 90);
    // A sensor of 7.2 x 5.4 mm has a diagonal of 9 mm, and 43.27 mm is the diagonal of a 36 x 24
    // mm frame, so the result is about 34.616.
    EXPECT_NEAR(focal, 7.2 * 43.27 / 9, 1e-9);
    EXPECT_EQ(date, 1262304000u);
    // The five getters share one image object. They need six records because the focal length has
    // two, 4 and 8.
    EXPECT_EQ(library->calls("IHL_CreateImageObjectFromFile"), 1u);
    EXPECT_EQ(library->calls("IHL_GetProperty"), 6u);  // once each, however often asked
}

TEST_F(ShootingInfoTest, TheOlderRuleServesWhenTheFocalPlaneGivesNoFiniteLength)
{
    std::vector<uint8_t> zeroDenominator = focalPlane(3);
    // Offset 10 is the first denominator, after the six-byte head and the four-byte numerator, so
    // the focal length becomes 72/0.
    std::memset(zeroDenominator.data() + 10, 0, 4);
    // Unit 1 names no physical length, so the sensor cannot be measured; the second record fails
    // through its division. Each pass scripts the camera afresh and then replaces record 8 alone,
    // leaving record 4 to answer.
    for (const std::vector<uint8_t>& plane : {focalPlane(1), zeroDenominator}) {
        scriptCamera();
        library->property(8, plane);
        CPhotoFile file;
        file.adopt(photo, QSizeF(2048, 1536));
        double focal = 0;
        file.getFocalLength(focal);
        // 320 / 32 is the 10 mm, 21.635 is half of 43.27, and 2560 is the diagonal of 2048 x 1536
        // in pixels. The result is about 6.81, far from the 34.616 of the focal plane.
        EXPECT_NEAR(focal, 320 * 21.635 * 2048 / (2560.0 * 25.4 * 32), 1e-9);
    }
}

TEST_F(ShootingInfoTest, RecordsOfAnotherIdAndBadValuesCountAsAbsent)
{
    // The high byte 0xFF comes out as x = -1, the value of an unknown position, while the low byte
    // still gives y = 0.
    scriptCamera(0xFF00);
    // A date with all bits set counts as not recorded, so the file's own creation date is expected
    // instead.
    std::vector<uint8_t> never;
    Put(never, 0xFFFFFFFFu, 4);
    library->property(0x8017, Record(0x8017, never));
    library->property(7, Record(8, {0, 0, 0, 0, 0, 0}));  // the library answered another property
    uint32_t size = 12;
    uint8_t buffer[12] = {};
    // The binding is asked directly first, to show that it reports the wrong id itself. The buffer
    // is just large enough for the record, so size is not what makes the call fail.
    EXPECT_EQ(CIHLApi::GetProperty(7, 7, &size, buffer), CIHLApi::kOtherRecord);

    CPhotoFile file;
    file.adopt(photo, QSizeF(2048, 1536));
    QPointF position;
    // Starts at -1 so that the 0 expected below proves the getter wrote its result.
    int32_t rotation = -1;
    uint32_t date = 0;
    file.getStitchPos(position);
    file.getRotationAngle(rotation);
    file.getShootingDateTime(date);
    EXPECT_EQ(position, QPointF(-1, 0));
    EXPECT_EQ(rotation, 0);
    EXPECT_EQ(date, *CPhotoFile::creationDate(photo));
}

TEST_F(ShootingInfoTest, AnOpenedPhotoIsTurnedAsRecordedAndGivesTheModelItsFocalLength)
{
    scriptCamera(0x0000, 90);
    ASSERT_TRUE(model->openImage(photo, false));
    const CQLTImage* image = model->images().first();
    // A camera turned by 90 degrees is undone by 270, and the quarter turn swaps the sides from
    // 2048 x 1536 to 1536 x 2048.
    EXPECT_EQ(image->getRotateAngle(), 270.f);
    EXPECT_EQ(image->getOriginalRotateImageSize(), QSizeF(1536, 2048));
    EXPECT_TRUE(model->isAuto());
    EXPECT_EQ(model->cameraModelName(), "Orvan Veyra S95");
    EXPECT_NEAR(model->getFocalLength(), 34.616, 1e-3);

    model.reset();  // the photo's image object goes with it
    EXPECT_EQ(library->calls("IHL_DisposeImageObject"), 1u);
}

TEST_F(ShootingInfoTest, ThePhotoIsTurnedBackByTheRecordedQuarterTurnsAndNoOtherValue)
{
    // The turn is 360 less the recorded angle, brought into 0 to 270: 450 counts as 90 and gives
    // 270, -90 counts as 270 and gives 90. 45 is no quarter turn and is ignored. INT32_MIN is no
    // multiple of 90 either, and its negation does not fit an int32_t, so it also tests the
    // arithmetic.
    const struct {
        int32_t recorded;
        float turned;
    } cases[] = {{0, 0}, {90, 270}, {180, 180}, {270, 90}, {-90, 90}, {450, 270}, {45, 0}, {INT32_MIN, 0}};
    for (const auto& c : cases) {
        scriptCamera(0, c.recorded);
        // A new model for each case, so that the first image is the one just opened and not one
        // from an earlier case.
        model = std::make_unique<CQLTImageModel>();
        ASSERT_TRUE(model->openImage(photo, false));
        EXPECT_EQ(model->images().first()->getRotateAngle(), c.turned) << c.recorded;
    }
}

TEST_F(ShootingInfoTest, ConvertOfKindThreeWithoutAnImageObjectNeverReachesTheLibrary)
{
    // The calls differ only in their first argument: 0 is answered with 0, and 5 with kMissing.
    EXPECT_EQ(CIHLApi::Convert(0, nullptr, nullptr, 0, 0, 3, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(CIHLApi::Convert(5, nullptr, nullptr, 0, 0, 3, nullptr, nullptr, nullptr), CIHLApi::kMissing);
}

TEST_F(ShootingInfoTest, WithoutTheLibraryThePhotographKeepsItsUnknownValuesAndOpens)
{
    platform::MainBundle::setBundlePath(m_dir.path());  // an application folder without plug-ins
    EXPECT_EQ(CIHLApi::StartImageHandlingLibrary(), CIHLApi::kMissing);
    EXPECT_EQ(CIHLApi::EndImageHandlingLibrary(), CIHLApi::kMissing);

    CPhotoFile file;
    file.adopt(photo, QSizeF(2048, 1536));
    // The old text shows that the getter clears its output. It returns true even though the name
    // is unknown, so callers have to look at the string.
    QString name = "stale";
    QPointF position;
    int32_t rotation = -1;
    double focal = 0;
    uint32_t date = 0;
    EXPECT_TRUE(file.getCameraModelName(name));
    file.getStitchPos(position);
    file.getRotationAngle(rotation);
    file.getFocalLength(focal);
    file.getShootingDateTime(date);
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(position, QPointF(-1, -1));
    EXPECT_EQ(rotation, 0);
    EXPECT_EQ(focal, -1.0);
    const QFileInfo info(photo);
    // Not every file system records a birth time; where it is invalid the last modification stands
    // in, and the expected value has to follow the same choice.
    const QDateTime created = info.birthTime().isValid() ? info.birthTime() : info.lastModified();
    EXPECT_EQ(date, uint32_t(created.toSecsSinceEpoch()));

    ASSERT_TRUE(model->openImage(photo, false));
    // Without a focal length the model does not go to automatic, yet the photograph opens unturned
    // and without an alert.
    EXPECT_FALSE(model->isAuto());
    EXPECT_EQ(model->images().first()->getRotateAngle(), 0.f);
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_EQ(library->calls("IHL_GetProperty"), 0u);
}

// The same road through the real image handling library and parse library of the build.
class BuiltLibraryTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // Skipping leaves SetUp at once with started still false, and TearDown then does not end a
        // library that was not started.
        if (!QFileInfo::exists(PANOQUILT_BUNDLE_DIR "/PlugIns/orvanIHL.bundle/orvanIHL.so") ||
            !QFileInfo::exists(PANOQUILT_BUNDLE_DIR "/PlugIns/parselib.bundle/parselib.so"))
            GTEST_SKIP() << "the build has no image handling or parse library";
        ASSERT_EQ(CIHLApi::StartImageHandlingLibrary(), 0);
        started = true;
    }

    void TearDown() override
    {
        // The model goes first because its photographs hold image objects of the library, which
        // have to be disposed of while it still runs.
        model.reset();
        if (started) {
            EXPECT_EQ(CIHLApi::EndImageHandlingLibrary(), 0);
        }
        ModelTest::TearDown();
    }

    // Opens a JPEG of the given size that carries the Exif block.
    const CQLTImage* open(const qltest::Bytes& exif, int width, int height)
    {
        // The pixels are only sized and not painted, since these tests look at the metadata alone.
        platform::RgbImage pixels;
        pixels.Resize(width, height);
        platform::WriteOptions options;
        // 0xE1 is the JPEG APP1 marker, the segment in which Exif data is carried.
        options.jpegSegments.push_back({0xE1, exif});
        const QString file = path("photo.jpg");
        EXPECT_TRUE(platform::WriteImageFile(QFile::encodeName(file).toStdString(), platform::ImageFormat::Jpeg,
                                             pixels, options)
                        .ok());
        EXPECT_TRUE(model->openImage(file, false));
        // The image belongs to the model and is valid only as long as it is. A failed opening
        // gives null, which the tests check before going on.
        return model->images().isEmpty() ? nullptr : model->images().first();
    }

    bool started = false;
};

// A photograph whose Exif block a camera of the test builders wrote.
TEST_F(BuiltLibraryTest, TheCameraOfAnExifPhotographIsRead)
{
    using V = qltest::CameraFileValues;
    const CQLTImage* image = open(qltest::minimalExifBlock(), V::kWidth, V::kHeight);
    ASSERT_NE(image, nullptr);
    QString name;
    EXPECT_TRUE(image->getCameraModelName(name));
    EXPECT_EQ(name, V::kModel);
    EXPECT_EQ(image->getRotateAngle(), 270.f);  // recorded as turned 90 degrees
    const double inch = 25.4;
    // Pixels divided by pixels per inch give inches, and the resolution is a fraction with its
    // numerator first, so dividing by it multiplies by element 1 and divides by element 0. The
    // factor 25.4 turns inches into millimetres.
    const double width = V::kWidth * double(V::kFocalPlaneX[1]) / V::kFocalPlaneX[0] * inch;
    const double height = V::kHeight * double(V::kFocalPlaneY[1]) / V::kFocalPlaneY[0] * inch;
    const double focal = double(V::kFocalLength[0]) / V::kFocalLength[1] * 43.27 / std::hypot(width, height);
    EXPECT_TRUE(model->isAuto());
    EXPECT_NEAR(model->getFocalLength(), focal, 1e-6);
    EXPECT_EQ(model->cameraModelName(), V::kModel);
}

// A photograph that names no maker or model and records only the standard focal tags, as the
// sample photographs of the command-line stitcher do: its focal length is still known.
TEST_F(BuiltLibraryTest, AnExifPhotographWithoutCameraStillGivesItsFocalLength)
{
    const int width = 320, height = 240;
    const uint32_t pixelsPerCm[2] = {1437999, 1000};
    qltest::TiffIfd exif;
    // The Exif tags are the focal length, 720/100 = 7.2 mm, the focal plane resolution across and
    // down, and its unit, where 3 means centimetres.
    exif.rational(37386, 720, 100)
        .rational(41486, pixelsPerCm[0], pixelsPerCm[1])
        .rational(41487, pixelsPerCm[0], pixelsPerCm[1])
        .shorts(41488, {3});
    qltest::TiffIfd ifd0;
    // Tag 34665 is the pointer from the main directory to the Exif directory. No maker or model
    // tag is added beside it.
    ifd0.subIfd(34665, exif);
    const CQLTImage* image = open(qltest::exifBlock(ifd0), width, height);
    ASSERT_NE(image, nullptr);
    QString name;
    image->getCameraModelName(name);
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(image->getRotateAngle(), 0.f);
    // 1437.999 pixels per centimetre make about 0.00695 mm per pixel. The diagonal of 320 x 240 is
    // 400 pixels or about 2.78 mm, so the expected focal length is close to 112.
    const double mmPerPixel = 10.0 * pixelsPerCm[1] / pixelsPerCm[0];
    EXPECT_TRUE(model->isAuto());
    EXPECT_NEAR(model->getFocalLength(), 7.2 * 43.27 / (std::hypot(width, height) * mmPerPixel), 1e-6);
}
