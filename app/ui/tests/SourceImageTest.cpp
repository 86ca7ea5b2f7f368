// Source images made from real files of every format: their depth, the four photo checks with
// alerts deferred and immediate, the preview, the camera's rotation and the engine's two forms.
#include "ModelFixture.h"

#include "files/PrivateTempFolder.h"
#include "image/ImageFile.h"
#include "GlobalMemory.h"

#include <QDir>
#include <QFile>

#include <cstring>
#include <functional>

// The file writers are made public again because the functions in the case table call them through
// a SourceImageTest reference, and protected access does not reach that far from a test's own
// class.
class SourceImageTest : public ModelTest {
public:
    using ModelTest::writeBmp;
    using ModelTest::writeBmpOfDepth;
    using ModelTest::writeJpeg;
    using ModelTest::writePict;
    using ModelTest::writeTiff;

protected:
    // Each image gets its own id, from 101 upwards in every test. The name of the image's
    // temporary file contains the id, so two images with the same id would share one file. A
    // failed load is reported, but the image is still returned.
    std::unique_ptr<CQLTImage> load(const QString& file)
    {
        auto image = std::make_unique<CQLTImage>();
        image->setID(++m_ids);
        image->setFilePath(file);
        EXPECT_TRUE(image->load()) << file.toStdString();
        return image;
    }
    int m_ids = 100;
};

namespace {

// The deferred and the immediate code are kept apart because a photograph can fail several checks
// at once, and the two modes then settle on different failures.
struct PhotoCase {
    const char* what;
    std::function<QString(SourceImageTest&)> write;
    int depth;
    int deferredCode;    // all checks run, the last failure counts, no alert
    int immediateCode;   // the first failure counts and shows its alert
    const char* alertKey;
};

}  // namespace

TEST_F(SourceImageTest, EachKindOfPhotographGetsItsDepthAndTheCodeAndAlertOfItsChecks)
{
    using T = SourceImageTest;
    // The cases sit on both sides of each limit. A side of 199 is refused and 200 passes; 2000 x
    // 200 is exactly 10:1 and refused, while 1999 x 200 passes. The width limit of 4000 shows only
    // for PICT, as a JPEG 5000 wide passes. The strip of 4050 x 150 is too low, 27:1 and too wide
    // together: the immediate check stops at code 2, the deferred one ends with code 4.
    const PhotoCase cases[] = {
        {"colour JPEG", [](T& t) { return t.writeJpeg("a.jpg", 640, 480); }, 24, 0, 0, nullptr},
        {"JPEG 200 x 199", [](T& t) { return t.writeJpeg("small.jpg", 200, 199); }, 24, 2, 2, "#WarningMsg_20022"},
        {"JPEG 200 x 200", [](T& t) { return t.writeJpeg("edge.jpg", 200, 200); }, 24, 0, 0, nullptr},
        {"JPEG exactly 10:1", [](T& t) { return t.writeJpeg("narrow.jpg", 2000, 200); }, 24, 3, 3, "#WarningMsg_20023"},
        {"JPEG just under 10:1", [](T& t) { return t.writeJpeg("long.jpg", 1999, 200); }, 24, 0, 0, nullptr},
        {"JPEG 5000 wide", [](T& t) { return t.writeJpeg("wide.jpg", 5000, 600); }, 24, 0, 0, nullptr},
        {"RGB TIFF", [](T& t) { return t.writeTiff("rgb.tif", 300, 240, 3, 8); }, 24, 0, 0, nullptr},
        {"16-bit RGB TIFF", [](T& t) { return t.writeTiff("deep.tiff", 300, 240, 3, 16); }, 48, 0, 0, nullptr},
        {"grey TIFF", [](T& t) { return t.writeTiff("grey.tif", 300, 240, 1, 8); }, 8, 0, 0, nullptr},
        {"palette TIFF", [](T& t) { return t.writeTiff("palette.tif", 300, 240, 1, 8, true); }, 0, 1, 1,
         "#WarningMsg_20024"},
        {"24-bit BMP", [](T& t) { return t.writeBmp("a.bmp", 300, 240); }, 24, 0, 0, nullptr},
        {"16-bit BMP", [](T& t) { return t.writeBmpOfDepth("sixteen.bmp", 300, 240, 16); }, 16, 0, 0, nullptr},
        {"8-bit palette BMP", [](T& t) { return t.writeBmpOfDepth("eight.bmp", 300, 240, 8); }, 0, 1, 1,
         "#WarningMsg_20024"},
        {"4-bit BMP", [](T& t) { return t.writeBmpOfDepth("four.bmp", 300, 240, 4); }, 4, 1, 1, "#WarningMsg_20024"},
        {"1-bit BMP", [](T& t) { return t.writeBmpOfDepth("one.bmp", 300, 240, 1); }, 1, 1, 1, "#WarningMsg_20024"},
        {"PICT 4000 wide", [](T& t) { return t.writePict("edge.pct", 4000, 420); }, 32, 0, 0, nullptr},
        {"PICT 4001 wide", [](T& t) { return t.writePict("wide.pict", 4001, 401); }, 32, 4, 4, "#GraphicErrors_50001"},
        {"PICT 4050 x 150", [](T& t) { return t.writePict("strip.pct", 4050, 150); }, 32, 4, 2, "#WarningMsg_20022"},
    };
    for (const PhotoCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto image = load(c.write(*this));
        EXPECT_EQ(image->depth(), c.depth);

        // The list still holds the alert of the previous case. The deferred check runs first, so
        // it can be seen to add nothing before the immediate one shows its alert.
        alerts.shown.clear();
        EXPECT_EQ(image->checkAvailableImage(true), c.deferredCode);
        EXPECT_TRUE(alerts.shown.empty());

        EXPECT_EQ(image->checkAvailableImage(false), c.immediateCode);
        if (c.alertKey)
            EXPECT_EQ(alerts.messages(), QStringList{text(c.alertKey)});
        else
            EXPECT_TRUE(alerts.shown.empty());
    }
}

TEST_F(SourceImageTest, ThePreviewFitsTheBoxOnItsLongerSide)
{
    // The longer side becomes 400 and the other follows the proportion: 3000 x 2000 gives 400 x
    // 266.67. The size is kept as a fraction, while the picture itself is rounded to 400 x 267.
    const struct {
        int width, height;
        QSizeF preview;
    } cases[] = {
        {3000, 2000, QSizeF(400, 400 * 2000.f / 3000.f)},
        {2000, 3000, QSizeF(400 * 2000.f / 3000.f, 400)},
        {1000, 1000, QSizeF(400, 400)},
    };
    for (const auto& c : cases) {
        const auto image = load(writeJpeg(QString("p%1x%2.jpg").arg(c.width).arg(c.height), c.width, c.height));
        // Compared as float because the expected sides are computed in float; as doubles the last
        // digits could differ.
        EXPECT_FLOAT_EQ(float(image->getMiddleImageSize().width()), float(c.preview.width()));
        EXPECT_FLOAT_EQ(float(image->getMiddleImageSize().height()), float(c.preview.height()));
        EXPECT_EQ(image->getMiddleImageNS().size(), c.preview.toSize());
        EXPECT_EQ(image->getOriginalImageSize(), QSizeF(c.width, c.height));
    }
}

TEST_F(SourceImageTest, AnUnreadableOrDamagedFileDoesNotLoad)
{
    QFile damaged(path("damaged.jpg"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The bytes are the start of a real JPEG, so a look at the first bytes alone would accept the
    // file; it fails only when it is decoded.
    damaged.write(QByteArray("\xFF\xD8\xFF\xE0 not really a photograph"));
    damaged.close();
    for (const QString& file : {path("damaged.jpg"), path("missing.jpg")}) {
        CQLTImage image;
        image.setFilePath(file);
        EXPECT_FALSE(image.load()) << file.toStdString();
    }
}

TEST_F(SourceImageTest, ThePreviewDibIsBottomUpBlueGreenRedWithRowsPaddedToFourBytes)
{
    // The height of 800 is halved to 400, so the width becomes 101. That odd width is chosen
    // because 101 * 3 = 303 bytes need one byte of padding to reach 304.
    const auto image = load(writeBmp("narrow.bmp", 202, 800));  // a preview 101 wide
    ASSERT_EQ(image->getMiddleImageNS().size(), QSize(101, 400));
    const HGLOBAL dib = image->getMiddleImageBMP();
    ASSERT_NE(dib, 0u);
    EXPECT_EQ(image->getMiddleImageBMP(), dib);  // made once
    const auto* block = static_cast<const uint8_t*>(GlobalLock(dib));
    // A 40-byte header is followed by 400 rows of 304 bytes, 121640 in all, with no colour table
    // between them.
    ASSERT_EQ(GlobalSize(dib), 40u + 304u * 400u);
    int32_t header[3];
    // The first three fields are the header's own size, the width and the height. A positive
    // height is what marks the rows as stored from the bottom up.
    std::memcpy(header, block, sizeof header);
    EXPECT_EQ(header[0], 40);
    EXPECT_EQ(header[1], 101);
    EXPECT_EQ(header[2], 400);
    EXPECT_EQ(block[14], 24);
    const QImage& preview = image->getMiddleImageNS();
    // The first and last rows are enough to show the flip: preview row 0 is found at row 399 of
    // the block, and row 399 at row 0.
    for (int row : {0, 399}) {
        const uint8_t* dibRow = block + 40 + size_t(399 - row) * 304;
        const QRgb top = preview.pixel(0, row);
        EXPECT_EQ(dibRow[0], qBlue(top));
        EXPECT_EQ(dibRow[1], qGreen(top));
        EXPECT_EQ(dibRow[2], qRed(top));
        EXPECT_EQ(dibRow[303], 0);  // the one padding byte
    }
}

TEST_F(SourceImageTest, RotationTurnsCounterClockwiseAndRemakesTheEngineForms)
{
    const auto image = load(writeJpeg("turn.jpg", 400, 300));
    const char* first = image->getCharPtr();
    ASSERT_NE(first, nullptr);
    // A copy of the path is kept because the file is replaced after the rotation, and the old name
    // is needed to check that it has gone.
    const std::string unturned = first;
    platform::ImageFile file;
    ASSERT_TRUE(platform::ReadImageFile(unturned, file).ok());
    EXPECT_EQ(file.pixels.width, 400);
    EXPECT_EQ(std::string(image->getCharPtr()), unturned);  // reused while the rotation stands

    image->setRotateAngle(270);
    // The file shows the photograph unturned, so it is deleted as soon as the angle changes, and
    // the next getCharPtr writes a new one.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(unturned)));
    EXPECT_EQ(image->getOriginalRotateImageSize(), QSizeF(300, 400));
    ASSERT_NE(image->getCharPtr(), nullptr);
    ASSERT_TRUE(platform::ReadImageFile(image->getCharPtr(), file).ok());
    EXPECT_EQ(file.pixels.width, 300);
    EXPECT_EQ(file.pixels.height, 400);
    // Three counter-clockwise quarter turns bring the old bottom left corner to the top left.
    const platform::RgbImage& original = image->originalImage();
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(file.pixels.pixel(0, 0)[c], original.pixel(0, 299)[c], 1);

    // Angles add up: 270 on top of 270 is 540, which comes down to 180, so the sides return to 400
    // x 300.
    image->setRotateAngle(270);
    EXPECT_EQ(image->getRotateAngle(), 180.f);
    EXPECT_EQ(image->getOriginalRotateImageSize(), QSizeF(400, 300));
    const QImage turned = image->createRotatedMiddleImageNS(90);
    EXPECT_EQ(turned.size(), image->getMiddleImageNS().size().transposed());
    // A counter-clockwise quarter turn brings the top right corner of the preview to the top left.
    EXPECT_EQ(turned.pixel(0, 0), image->getMiddleImageNS().pixel(image->getMiddleImageNS().width() - 1, 0));
}

TEST_F(SourceImageTest, ATemporaryFileThatCouldNotBeWrittenIsNotTakenForThePhotograph)
{
    const auto image = load(writeJpeg("full.jpg", 300, 300));
    // A folder where the file must go makes the write fail as a full disk would.
    const QString blocker = QString::fromStdString(
        platform::PrivateTempFolder::Process().File("QLT" + std::to_string(image->getID()) + ".DIB"));
    // The inner folder keeps the blocker from being empty, so a plain removal cannot clear the way
    // for the file.
    ASSERT_TRUE(QDir().mkpath(blocker + "/inside"));

    EXPECT_EQ(image->getCharPtr(), nullptr);
    // The failed name must not be remembered, or the next call would hand it out as a finished
    // file.
    EXPECT_FALSE(CQLTImageTesting::hasTempFile(*image));
    // The disk has room: the alert says the file could not be written, not that the disk is full.
    EXPECT_EQ(alerts.messages(), QStringList{text("#ErrorMsg_TempFileNotWritten")});

    ASSERT_TRUE(QDir(blocker).removeRecursively());
    // The same image succeeds once the folder is gone, so one failure does not stop later
    // attempts.
    const char* written = image->getCharPtr();
    ASSERT_NE(written, nullptr);
    platform::ImageFile file;
    EXPECT_TRUE(platform::ReadImageFile(written, file).ok());
}

TEST_F(SourceImageTest, AStitchResultHasNoFileAndTheSizeItWasGiven)
{
    CQLTImage result;
    // The picture is 120 x 40 but the size given is ten times that: the preview size comes from
    // the picture and the original size from the argument.
    result.setupStitchItem(QImage(120, 40, QImage::Format_RGB888), QSizeF(1200, 400));
    EXPECT_TRUE(result.isStitched());
    EXPECT_TRUE(result.getFilePath().isEmpty());
    EXPECT_EQ(result.getOriginalImageSize(), QSizeF(1200, 400));
    EXPECT_EQ(result.getMiddleImageSize(), QSizeF(120, 40));
}

TEST_F(SourceImageTest, EachPreviewPixelIsTheMeanOfThePhotographPixelsItCovers)
{
    platform::RgbImage photo;
    photo.Resize(800, 600);
    // At 800 x 600 each preview pixel covers a block of 2 x 2. Two of its four pixels have green
    // 100, so the mean is 50. The colour edge at x = 400 falls between two blocks, so none mixes
    // red and blue.
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            uint8_t* p = photo.pixel(x, y);
            p[0] = x < 400 ? 0 : 200;      // blue on the right
            p[2] = x < 400 ? 180 : 0;      // red on the left
            p[1] = (x + y) % 2 ? 100 : 0;  // a fine checker of green that averages out
        }
    const QString file = path("halves.bmp");
    ASSERT_TRUE(platform::WriteImageFile(QFile::encodeName(file).toStdString(), platform::ImageFormat::Bmp, photo).ok());
    const auto image = load(file);
    const QImage& preview = image->getMiddleImageNS();
    ASSERT_EQ(preview.size(), QSize(400, 300));
    // Exact values can be asked for because a BMP stores the pixels without loss; taking a single
    // pixel from each block would give a green of 0 or 100.
    EXPECT_EQ(preview.pixel(0, 0), qRgb(180, 50, 0));
    EXPECT_EQ(preview.pixel(399, 299), qRgb(0, 50, 200));
}
