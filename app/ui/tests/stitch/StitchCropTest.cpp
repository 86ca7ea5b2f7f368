// Middle and full-size coordinates, the crop and output size of a save, and the bridge's BMP
// files.
#include "StitchTestSupport.h"

#include <QFile>
#include <QTemporaryDir>


// Checks the arithmetic between two scales of one panorama: middle coordinates, in which the
// engine reports its crop and cuts, and full-size coordinates, in which a save is measured. The
// merge helper loads figures into the test engine, starts a row of three photographs and merges;
// the tests then read the merged record or change the crop through the bridge. The BMP tests need
// no fixture: they check written bytes, then pass a file through writer and reader.
class StitchCropTest : public StitchTest {
protected:
    // A merged panorama of the given full size (and cut positions) at the coefficient 400/2048.
    void merge(unsigned long width, unsigned long height, tagRECT crop, unsigned short left = 0,
               unsigned short right = 0)
    {
        Engine().fullWidth = width;
        Engine().fullHeight = height;
        Engine().crop = crop;
        Engine().leftCut = left;
        Engine().rightCut = right;
        // A failed ASSERT leaves only this helper, so the calling test would go on without a new
        // merge.
        ASSERT_TRUE(start(QLDEF_HDIR, 3, 1));
        bridge->mergePreview();
    }
};

TEST_F(StitchCropTest, MiddleAndFullSizeConversionsAddOneUnlessTheCoefficientDivides)
{
    ASSERT_TRUE(start(QLDEF_HDIR, 3, 1));  // 400/2048
    // Each direction multiplies, divides and adds one: 2048 * 400 / 2048 + 1 = 401, and 400 * 2048
    // / 400 + 1 = 2049. A round trip therefore need not return its input.
    EXPECT_EQ(bridge->org_to_mid(0), 1);
    EXPECT_EQ(bridge->org_to_mid(2048), 401);
    EXPECT_EQ(bridge->mid_to_org(400), 2049);
    FakeSource photos(3);
    ASSERT_TRUE(bridge->stitchInitialize(QLDEF_HDIR, 3, 1, photos, 0, 35, true, true, 100, 0, {400, 2000}));
    EXPECT_EQ(bridge->mid_to_org(400), 2000);
    EXPECT_EQ(bridge->org_to_mid(2000), 400 + 1);  // 400 is no multiple of 2000

    tagRECT middle{};
    bridge->original_to_middle_rect(tagRECT{2000, 1000, 4000, 1500}, middle);
    // Position and size are converted apart, then added: width 2000 gives 401, so right is 802,
    // while converting 4000 directly would give 801.
    EXPECT_EQ(middle, (tagRECT{401, 201, 401 + 401, 201 + 101}));
}

TEST_F(StitchCropTest, FullSizeRectanglesAreShiftedIntoThePanoramaKeepingTheirSize)
{
    merge(4000, 1500, tagRECT{10, 20, 510, 220});  // 400/2048: 5.12 full-size pixels a middle one
    tagRECT full{};
    bridge->middle_to_original_rect(tagRECT{-10, 5, 90, 105}, full);
    EXPECT_EQ(full.left, 0);
    EXPECT_EQ(full.right - full.left, bridge->mid_to_org(100));
    bridge->middle_to_original_rect(tagRECT{700, 200, 800, 300}, full);
    // Unshifted, right would be 3585 + 513 = 4098 and bottom 1025 + 513 = 1538, so both axes move
    // back.
    EXPECT_EQ(full.right, 4000);
    EXPECT_EQ(full.bottom, 1500);
    EXPECT_EQ(full.right - full.left, bridge->mid_to_org(100));
    // The merged record holds both forms of the engine's crop and the panorama's bounds.
    const qlt_SMergedImg merged = bridge->getMergeImage();
    EXPECT_EQ(merged.midCropRect, (tagRECT{10, 20, 510, 220}));
    EXPECT_EQ(merged.orgNoCutBounds.width, 4000);
    EXPECT_EQ(merged.midNoCutBounds.width, bridge->org_to_mid(4000));
    EXPECT_EQ(merged.orgCutBounds.width, 4000);
}

TEST_F(StitchCropTest, CutPositionsBoundTheCutPanorama)
{
    merge(4000, 1500, tagRECT{60, 20, 500, 220}, 50, 700);
    const qlt_SMergedImg merged = bridge->getMergeImage();
    EXPECT_EQ(merged.midCutBounds.left, 50);
    EXPECT_EQ(merged.midCutBounds.width, 650);
    EXPECT_EQ(merged.orgCutBounds.left, bridge->mid_to_org(50));
    // The width is converted by itself, giving 3329; the difference of the converted edges would
    // be 3585 - 257 = 3328.
    EXPECT_EQ(merged.orgCutBounds.width, bridge->mid_to_org(650));
    EXPECT_EQ(merged.orgCutBounds.height, 1500);
}

TEST_F(StitchCropTest, ASmallCropIsNotTheDefaultAndTheWholeCutPanoramaIs)
{
    merge(4000, 1500, tagRECT{0, 0, 24, 18});  // about 120 x 90 full-size pixels
    const qlt_SMergedImg merged = bridge->getMergeImage();
    EXPECT_LT(merged.orgCropRect.bottom - merged.orgCropRect.top, 100);
    // The crop is under 100 full-size pixels high, so the default falls back to the whole
    // panorama, uncut here because both cuts are zero.
    EXPECT_EQ(merged.orgDefaultCropRect, (tagRECT{0, 0, 4000, 1500}));
    EXPECT_EQ(bridge->getOrgCropRect(), merged.orgDefaultCropRect);

    merge(4000, 1500, tagRECT{10, 20, 510, 220});
    EXPECT_EQ(bridge->getMergeImage().orgDefaultCropRect, bridge->getMergeImage().orgCropRect);
    // The save's size follows the crop, and the model hears of it.
    EXPECT_EQ(bridge->get_save_image_org_size(),
              QSizeF(bridge->getOrgCropRect().right - bridge->getOrgCropRect().left,
                     bridge->getOrgCropRect().bottom - bridge->getOrgCropRect().top));
    EXPECT_EQ(model->saveImageSize(), bridge->get_save_image_org_size());
    bridge->set_cropping(false);
    EXPECT_EQ(bridge->get_save_image_org_size(), QSizeF(4000, 1500));
}

TEST_F(StitchCropTest, AUserCropGrowsToTheMinimumAndStaysInsideTheOutput)
{
    merge(4000, 1500, tagRECT{10, 20, 510, 220});
    bridge->setMiddleCropRect(tagRECT{100, 100, 110, 110});  // about 50 x 50 full-size pixels
    tagRECT crop = bridge->getOrgCropRect();
    EXPECT_EQ(crop.right - crop.left, 100);
    EXPECT_EQ(crop.bottom - crop.top, 100);
    EXPECT_TRUE(model->isChangedCropRect());

    bridge->setMiddleCropRect(tagRECT{779, 100, 781, 110});  // grown past the right edge
    crop = bridge->getOrgCropRect();
    // Left starts near 3989, so 100 pixels would reach 4089; the crop moves left instead of losing
    // width.
    EXPECT_EQ(crop.right, 4000);
    EXPECT_EQ(crop.right - crop.left, 100);

    bridge->resetCropRect();
    EXPECT_EQ(bridge->getOrgCropRect(), bridge->getMergeImage().orgDefaultCropRect);
    EXPECT_FALSE(model->isChangedCropRect());
}

TEST_F(StitchCropTest, TheRenderedAreaTakesTheOutputsAspectRatio)
{
    merge(4000, 1500, tagRECT{10, 20, 510, 220});
    float angle = 0;
    ASSERT_TRUE(bridge->merge_original_file(CQLTStitch::finalFilePath(), tagRECT{10, 20, 410, 999},
                                            QSizeF(1000, 300), angle));
    // The height follows the output's shape, 400 * 300 / 1000 = 120, so bottom is 20 + 120 = 140
    // and the 999 passed in is ignored.
    EXPECT_EQ(Engine().renderRect, (tagRECT{10, 20, 410, 140}));
    EXPECT_EQ(Engine().renderMapping, QLDEF_MAP_VCYLINDER);
    EXPECT_EQ(Engine().renderSize.cx, 1000);

    // Without cropping the whole cut panorama renders; the whole width widens a crop.
    bridge->set_cropping(false);
    tagRECT rect{};
    bridge->think_crop_rect(rect, false);
    EXPECT_EQ(rect, (tagRECT{0, 0, bridge->org_to_mid(4000), bridge->org_to_mid(1500)}));
    bridge->set_cropping(true);
    // True stretches the crop across the full width, 0 to 782; top and bottom are not checked.
    bridge->think_crop_rect(rect, true);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.right, bridge->org_to_mid(4000));
}

TEST(StitchBmp, TheWriterLaysOutTheHeaderRowsAndPixels)
{
    QImage grey(1, 1, QImage::Format_Grayscale8);
    grey.scanLine(0)[0] = 0x80;
    const std::optional<QByteArray> file = CQLTStitch::createBMPDataFromNSImage(grey);
    ASSERT_TRUE(file);
    // 54 header bytes plus one row, whose 3 pixel bytes are padded to a multiple of 4.
    ASSERT_EQ(file->size(), 58);  // stride 4
    const auto* b = reinterpret_cast<const unsigned char*>(file->constData());
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    // Header numbers are little-endian, and these are small enough to sit in the lowest byte: file
    // size, pixel offset, info header size, width, height, planes and bits per pixel.
    EXPECT_EQ(b[2], 58);
    EXPECT_EQ(b[10], 54);
    EXPECT_EQ(b[14], 40);
    EXPECT_EQ(b[18], 1);
    EXPECT_EQ(b[22], 1);
    EXPECT_EQ(b[26], 1);
    EXPECT_EQ(b[28], 24);
    EXPECT_EQ((std::vector<int>{b[54], b[55], b[56], b[57]}), (std::vector<int>{0x80, 0x80, 0x80, 0}));

    // Two rows of red, green, blue, alpha: bottom-up, blue first, alpha dropped.
    QImage rgba(2, 2, QImage::Format_RGBA8888);
    rgba.setPixelColor(0, 0, QColor(1, 2, 3, 4));
    rgba.setPixelColor(1, 0, QColor(5, 6, 7, 8));
    rgba.setPixelColor(0, 1, QColor(9, 10, 11, 12));
    rgba.setPixelColor(1, 1, QColor(13, 14, 15, 16));
    const std::optional<QByteArray> four = CQLTStitch::createBMPDataFromNSImage(rgba);
    ASSERT_TRUE(four);
    ASSERT_EQ(four->size(), 54 + 8 * 2);
    const auto* p = reinterpret_cast<const unsigned char*>(four->constData()) + 54;
    // Two pixels take 6 bytes, padded to 8. The lower row comes first, so 9, 10, 11 opens the data
    // as 11, 10, 9.
    EXPECT_EQ((std::vector<int>(p, p + 16)), (std::vector<int>{11, 10, 9, 15, 14, 13, 0, 0, 3, 2, 1, 7, 6, 5, 0, 0}));
}

TEST(StitchBmp, TheReaderTakesBackWhatTheWriterWroteAndRefusesDamage)
{
    // Rows of 101 pixels take 303 bytes, padded to 304, so the reader has to skip one byte per
    // row.
    QImage image(101, 3, QImage::Format_RGB888);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 101; ++x)
            image.setPixelColor(x, y, QColor(x, y * 40, 255 - x));
    const std::optional<QByteArray> data = CQLTStitch::createBMPDataFromNSImage(image);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->size(), 54 + 304 * 3);
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.bmp");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(*data);
    out.close();
    const QImage back = CQLTStitch::createNSImageFromBMPFile(path);
    ASSERT_FALSE(back.isNull());
    // QImage equality also compares the format, hence the conversion first.
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB888), image);

    QFile truncated(path);
    ASSERT_TRUE(truncated.open(QIODevice::WriteOnly));
    // Opening for writing emptied the old file. The 956 of 966 bytes keep the header whole but cut
    // the last stored row short.
    truncated.write(data->left(data->size() - 10));
    truncated.close();
    EXPECT_TRUE(CQLTStitch::createNSImageFromBMPFile(path).isNull());
    QByteArray absurd = *data;
    // Byte 21 is the highest byte of the width field, so 101 becomes 0x7f000065 while the file
    // keeps its full length.
    absurd[21] = char(0x7f);  // a width of about two thousand million pixels
    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(absurd);
    damaged.close();
    EXPECT_TRUE(CQLTStitch::createNSImageFromBMPFile(path).isNull());
    EXPECT_TRUE(CQLTStitch::createNSImageFromBMPFile(dir.filePath("missing.bmp")).isNull());
}
