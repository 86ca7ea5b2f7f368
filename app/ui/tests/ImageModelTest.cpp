// The image model: opening with its alerts, the type check, the arrangement of every direction,
// the edits of the list, the sort orders, the stitch result and the joint-point registry.
#include "ModelFixture.h"

#include "files/HfsCodes.h"
#include "GlobalMemory.h"
#include "ui/NotificationNames.h"

#include <QFile>

#include <cstring>
#include <vector>

namespace {

// A 24-bit packed DIB whose pixel (x, y from the top) is (x, y, x + y) as red, green, blue.
HGLOBAL MakeDib(int width, int height, unsigned long blockSize = 0)
{
    // Rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and occupy 16.
    const uint32_t stride = (uint32_t(width) * 3 + 3) / 4 * 4;
    const unsigned long full = 40 + stride * uint32_t(height);
    // GHND zero-fills the block, so header fields not written below, the compression among them,
    // stay 0. A blockSize smaller than the full size gives a block too short for the height its
    // header states.
    const HGLOBAL handle = GlobalAlloc(GHND, blockSize ? blockSize : full);
    auto* block = static_cast<uint8_t*>(GlobalLock(handle));
    // The header's size, width and height as 32-bit values. A positive height means that the
    // bottom row is stored first.
    const int32_t header[] = {40, width, height};
    std::memcpy(block, header, sizeof header);
    // Low bytes of two little-endian 16-bit fields: one plane, then 24 bits per pixel.
    block[12] = 1;
    block[14] = 24;
    // The top row lies last in memory, so y = 0 needs the whole block. If the block is short the
    // loop ends at once and the pixels stay zero, which keeps the writes inside the allocation.
    for (int y = 0; y < height && 40 + stride * uint32_t(height - y) <= GlobalSize(handle); ++y) {
        uint8_t* row = block + 40 + size_t(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            // Bytes run blue, green, red, and each value wraps at 256.
            row[3 * x] = uint8_t(x + y);
            row[3 * x + 1] = uint8_t(y);
            row[3 * x + 2] = uint8_t(x);
        }
    }
    return handle;
}

}  // namespace

TEST_F(ModelTest, AnImmediateFailureAlertsAtOnceAndLeavesThePhotoOut)
{
    const QString good = writeJpeg("good.jpg", 400, 300);
    // One photo is opened first, so that the final checks can show that the failures neither
    // removed it nor added another.
    ASSERT_TRUE(model->openImage(good, false));
    const struct {
        QString file;
        const char* key;
    } cases[] = {
        {writeJpeg("small.jpg", 150, 300), "#WarningMsg_20022"},
        {writeTiff("palette.tif", 300, 300, 1, 8, true), "#WarningMsg_20024"},
        {path("missing.jpg"), "#ErrorMsg_30001"},
        {writeJpeg("picture.png", 400, 300), "#ErrorMsg_30001"},
    };
    for (const auto& c : cases) {
        alerts.shown.clear();
        EXPECT_FALSE(model->openImage(c.file, false)) << c.key;
        EXPECT_EQ(alerts.messages(), QStringList{text(c.key)});
        // Nothing may be left waiting here, or the same failure would be reported a second time
        // later.
        EXPECT_FALSE(CQLTImageModelTesting::alertPending(*model));
    }
    EXPECT_EQ(model->getImgaeCount(), 1);
    EXPECT_EQ(model->images().first()->getFilePath(), good);
}

TEST_F(ModelTest, ADeferredFailureAlertsOnceAfterTheBatchUnlessALaterPhotoOpened)
{
    const QString small = writeJpeg("small.jpg", 150, 300);
    const QString narrow = writeJpeg("narrow.jpg", 3000, 250);
    // With true as the second argument a failure is only noted, and its alert waits for
    // letDeferredAlertFire.
    EXPECT_FALSE(model->openImage(small, true));
    EXPECT_FALSE(model->openImage(narrow, true));
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_TRUE(CQLTImageModelTesting::alertPending(*model));
    letDeferredAlertFire();
    // One alert, for the code the last failure left.
    EXPECT_EQ(alerts.messages(), QStringList{text("#WarningMsg_20023")});
    EXPECT_FALSE(CQLTImageModelTesting::alertPending(*model));

    // A success after a failure withdraws the waiting alert, so this batch ends silently with one
    // photo in the model.
    alerts.shown.clear();
    EXPECT_FALSE(model->openImage(small, true));
    EXPECT_TRUE(model->openImage(writeJpeg("fine.jpg", 400, 300), true));
    letDeferredAlertFire();
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_EQ(model->getImgaeCount(), 1);
}

TEST_F(ModelTest, TheTypeCheckTakesPhotoExtensionsInAnyCaseAndFinderTypeCodes)
{
    const QString typed = writeJpeg("no-extension", 400, 300);
    ASSERT_EQ(platform::SetHfsCodes(QFile::encodeName(typed).toStdString(), "JPEG", "8BIM").result,
              platform::AttributeResult::Stored);
    // The content does not decide: "plain" is written just like the file behind typed, but has no
    // type code and is refused. With a type code the missing extension does not matter.
    const struct {
        QString file;
        bool accepted;
    } cases[] = {
        {"/x/photo.JPG", true}, {"/x/a.jpeg", true}, {"/x/a.Tiff", true}, {"/x/a.pct", true}, {"/x/a.PICT", true},
        {"/x/a.bmp", true},     {typed, true},       {"/x/a.png", false}, {writeJpeg("plain", 400, 300), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(model->checkFileType(c.file), c.accepted) << c.file.toStdString();
}

TEST_F(ModelTest, ReopeningAPhotoKeepsTheLensChoiceAndAnyOtherOpenDropsIt)
{
    const QString file = writeJpeg("one.jpg", 400, 300);
    ASSERT_TRUE(model->openImage(file, false));
    model->setFocalLengthData(QVariantMap{{"FocalLength", 28}});
    // Opening a path that is already in the list succeeds without adding a second entry.
    EXPECT_TRUE(model->openImage(file, false));
    EXPECT_TRUE(model->focalLengthData().has_value());
    EXPECT_EQ(model->getImgaeCount(), 1);
    // An open that fails drops the lens choice as well, so the choice does not depend on the photo
    // having been added.
    EXPECT_FALSE(model->openImage(path("gone.jpg"), false));
    EXPECT_FALSE(model->focalLengthData().has_value());
}

TEST_F(ModelTest, TheGridHasAsManyRowsAsTheSquareRootAndOneMoreUnlessSquare)
{
    // The columns are the square root rounded to the nearest whole number, the rows the root
    // rounded up. For 6 photos the root is 2.45, giving 2 columns and 3 rows; for 7 it is 2.65,
    // giving 3 and 3.
    const struct {
        int photos, columns, rows;
    } cases[] = {{1, 1, 1}, {2, 1, 2}, {3, 2, 2}, {4, 2, 2}, {5, 2, 3}, {6, 2, 3},
                 {7, 3, 3}, {8, 3, 3}, {9, 3, 3}, {10, 3, 4}, {12, 3, 4}, {13, 4, 4}};
    for (const auto& c : cases) {
        // Photos are only added, never removed, so the cases must stay in ascending order of their
        // counts.
        while (model->getImgaeCount() < c.photos)
            add(QSizeF(400, 300));
        EXPECT_EQ(model->calcTileDimension(), QPointF(c.columns, c.rows)) << c.photos << " photos";
    }
}

TEST_F(ModelTest, ArrangingGivesEachDirectionItsCellsAndTheTileIsCentredInTheViewsGrid)
{
    for (int i = 0; i < 5; ++i)
        add(QSizeF(400, 300), 24, QPointF(4 - i, 0));  // listed against cell order
    // Photo 4 was put in cell 0 and photo 0 in cell 4. Listing them backwards makes the expected
    // cells ascend, and shows that arranging follows the cells the photos had rather than their
    // place in the list.
    const QList<CQLTImage*> inCellOrder{model->images()[4], model->images()[3], model->images()[2],
                                        model->images()[1], model->images()[0]};
    // Direction 1 lays the photos out in a column, direction 3 further down in a row.
    model->setMergeDir(1);
    model->ArrangeImage();
    EXPECT_EQ(CellsOf(inCellOrder), (QList<QPointF>{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}));
    model->setMergeDir(3);
    model->ArrangeImage();
    EXPECT_EQ(CellsOf(inCellOrder), (QList<QPointF>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}));
    model->setMergeDir(2);
    // Five photos form a tile of 2 columns and 3 rows. In a grid of 8 by 8 the margins are (8 - 2)
    // / 2 = 3 on the left and (8 - 3) / 2 = 2, rounded down, at the top, so the first photo goes
    // to (3, 2) and the fifth to (3, 4).
    model->setTileSize(QPointF(8, 8));
    model->ArrangeImage();
    EXPECT_EQ(CellsOf(inCellOrder), (QList<QPointF>{{3, 2}, {4, 2}, {3, 3}, {4, 3}, {3, 4}}));
}

TEST_F(ModelTest, DeletingClosesTheGapOfARowOrColumnButNotOfATile)
{
    const struct {
        int direction;
        QList<QPointF> before, after;
    } cases[] = {
        {0, {{0, 0}, {1, 0}, {2, 0}}, {{0, 0}, {1, 0}}},
        {1, {{0, 0}, {0, 1}, {0, 2}}, {{0, 0}, {0, 1}}},
        {2, {{0, 0}, {1, 0}, {0, 1}}, {{0, 0}, {0, 1}}},
    };
    for (const auto& c : cases) {
        // A new model for each case keeps photos and direction from carrying over. The model of
        // the last case lives on after the loop.
        model = std::make_unique<CQLTImageModel>();
        for (const QPointF& cell : c.before)
            add(QSizeF(400, 300), 24, cell);
        model->setMergeDir(c.direction);
        // The middle photo goes. In a row the third moves from (2, 0) to (1, 0), while in the tile
        // the photo at (0, 1) keeps its cell.
        model->deleteImage(model->images()[1]);
        EXPECT_EQ(CellsOf(model->images()), c.after) << "direction " << c.direction;
    }
    // The tile model still holds two photos and has direction 2. Deleting both empties it, and an
    // empty model returns to direction 0.
    model->deleteImage(model->images()[0]);
    model->deleteImage(model->images()[0]);
    EXPECT_EQ(model->getMergeDir(), 0);
}

TEST_F(ModelTest, ReversingGivesTheLastPhotoTheFirstCell)
{
    CQLTImage* a = add(QSizeF(400, 300), 24, QPointF(0, 0));
    CQLTImage* b = add(QSizeF(400, 300), 24, QPointF(1, 0));
    CQLTImage* c = add(QSizeF(400, 300), 24, QPointF(2, 0));
    model->reverseItem();
    // The photos are listed as c, b, a against ascending cells: a has moved from column 0 to 2, c
    // from 2 to 0, and b has stayed.
    EXPECT_EQ(CellsOf({c, b, a}), (QList<QPointF>{{0, 0}, {1, 0}, {2, 0}}));
}

TEST_F(ModelTest, DroppingSelectedPhotosBeforeAColumnInsertsThemThere)
{
    // The target counts columns as they were before the move. For target 4 with a and b selected,
    // column 4 holds e; taking a and b out leaves c, d, e, and the two go in before e, giving
    // "cdabe".
    const struct {
        int target;
        QList<int> selected;
        QString order;
    } cases[] = {
        {1, {3, 4}, "adebc"},  // two dropped before the second column
        {4, {0, 1}, "cdabe"},  // taken from before the target, which moves back
        {9, {1}, "acdeb"},     // beyond the end: appended
        {0, {2}, "cabde"},
    };
    for (const auto& c : cases) {
        model = std::make_unique<CQLTImageModel>();
        QList<CQLTImage*> photos;
        for (int i = 0; i < 5; ++i) {
            photos << add(QSizeF(400, 300), 24, QPointF(i, 0));
            // Each photo gets a letter as its path, so that the resulting order can be read off as
            // one string.
            photos.last()->setFilePath(QString(QChar('a' + i)));
        }
        for (int i : c.selected)
            photos[i]->setSelect(true);
        // In a row the first argument is the column to insert before. For a tile, as in the next
        // test, it is the offset of the drag.
        model->moveImage(QPointF(c.target, 0), QPointF(c.selected.first(), 0));
        QString order;
        for (const CQLTImage* image : model->getModifyImageList())
            order += image->getFilePath();
        EXPECT_EQ(order, c.order) << "before column " << c.target;
    }
}

TEST_F(ModelTest, ATileDragMovesIntoEmptyCellsSwapsWithUnselectedOnesAndRefusesAMixture)
{
    const QList<QPointF> row{{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    // A drag is applied whole or not at all. With offset (2, 0), a and b land on c and d, which
    // take the cells left behind, (0, 0) and (1, 0). With offset (1, 0) in the full row, a would
    // land on the selected b but b on the unselected c, so nothing moves. Where b's target is
    // empty, the same offset works, since b vacates its cell for a.
    const struct {
        const char* what;
        QList<QPointF> before;  // a and b are selected, c and d not
        QPointF offset;
        QList<QPointF> after;
    } cases[] = {
        {"into empty cells", row, {0, 1}, {{0, 1}, {1, 1}, {2, 0}, {3, 0}}},
        {"onto two unselected photos", row, {2, 0}, {{2, 0}, {3, 0}, {0, 0}, {1, 0}}},
        {"along itself into an empty cell", {{0, 0}, {1, 0}, {3, 3}, {2, 2}}, {1, 0}, {{1, 0}, {2, 0}, {3, 3}, {2, 2}}},
        {"onto one photo and one empty cell", {{0, 0}, {1, 0}, {2, 0}, {3, 3}}, {2, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 3}}},
        {"onto a selected and an unselected photo", row, {1, 0}, row},
        {"out of the grid", row, {-1, 0}, row},
        {"to the grid's far edge", row, {0, 4}, {{0, 4}, {1, 4}, {2, 0}, {3, 0}}},
    };
    for (const auto& c : cases) {
        model = std::make_unique<CQLTImageModel>();
        // Direction 2 must be set before moveImage, as it makes the first argument an offset
        // instead of a target column.
        model->setMergeDir(2);
        model->setTileSize(QPointF(4, 4));
        QList<CQLTImage*> photos;
        for (const QPointF& cell : c.before)
            photos << add(QSizeF(400, 300), 24, cell);
        photos[0]->setSelect(true);
        photos[1]->setSelect(true);
        model->moveImage(c.offset, QPointF(0, 0));
        EXPECT_EQ(CellsOf(photos), c.after) << c.what;
    }
}

TEST_F(ModelTest, NewPhotosFollowThePlacedOnesInTheOrderTheyWereShot)
{
    CQLTImage* placed = add(QSizeF(400, 300), 24, {}, {.date = 5000});
    // Called for its effect: it places the first photo, whose date of 5000 then no longer counts
    // against the later arrivals. Without this call it would sort behind 1000 and 3000.
    model->getSelectImageList();
    CQLTImage* late = add(QSizeF(400, 300), 24, {}, {.date = 3000});
    CQLTImage* early = add(QSizeF(400, 300), 24, {}, {.date = 1000});
    EXPECT_EQ(model->getSelectImageList(), (QList<CQLTImage*>{placed, early, late}));
    // Being listed has placed the new photo too, so its date will not move it in later sorts.
    EXPECT_FALSE(early->needsSort());

}

TEST_F(ModelTest, TheSortOrdersCompareCellsByRowThenColumnAndDatesOnlyOfPhotosNotYetPlaced)
{
    // The row decides before the column, so (1, 0) comes before (0, 1). Equal cells must compare
    // false, as a sort predicate has to be a strict ordering.
    const struct {
        QPointF a, b;
        bool aFirst;
    } cells[] = {{{1, 0}, {0, 1}, true}, {{0, 1}, {1, 0}, false}, {{0, 2}, {3, 2}, true}, {{2, 2}, {2, 2}, false}};
    for (const auto& c : cells) {
        const auto a = CQLTImageTesting::Make(QSizeF(1, 1), 24, c.a), b = CQLTImageTesting::Make(QSizeF(1, 1), 24, c.b);
        EXPECT_EQ(cellSort(a.get(), b.get()), c.aFirst) << c.a.x() << "," << c.a.y();
    }

    const struct {
        uint32_t dateA;
        bool placedA;
        uint32_t dateB;
        bool placedB;
        bool aFirst;
    } dates[] = {
        {1000, false, 2000, false, true},
        {2000, false, 1000, false, false},
        {0xF0000000u, false, 0x10000000u, false, false},  // unsigned: the later date is the larger
        {9000, true, 1000, false, true},                  // a placed photo's key is 0
        {1000, false, 9000, true, false},
        {5000, true, 1000, true, false},                  // two placed photos compare equal
    };
    for (const auto& c : dates) {
        const auto a = CQLTImageTesting::Make(QSizeF(1, 1), 24, {}, {.date = c.dateA});
        const auto b = CQLTImageTesting::Make(QSizeF(1, 1), 24, {}, {.date = c.dateB});
        // A photo counts as placed once its sort flag is reset, and its date is then ignored.
        if (c.placedA)
            a->resetNeedsSort();
        if (c.placedB)
            b->resetNeedsSort();
        EXPECT_EQ(dateTimeSort(a.get(), b.get()), c.aFirst) << c.dateA << " against " << c.dateB;
    }
}

TEST_F(ModelTest, EachStitchStepMarksWhatItMergedAndCarriesTheScaleOfThePhotos)
{
    CQLTImage* first = add(QSizeF(4000, 3000), 24, QPointF(0, 0));
    CQLTImage* second = add(QSizeF(4000, 3000), 24, QPointF(1, 0));
    CQLTImage* third = add(QSizeF(4000, 3000), 24, QPointF(2, 0));
    // Created before the first step, so that the notifications of both steps are counted.
    NotificationLog log({platform::notify::kUpdateStitchList});

    const HGLOBAL step1 = MakeDib(700, 320);
    model->addStitchImage(qlt_SMergedImg{.dibH = step1});
    // The first step merges the first two entries of the list, so both are marked and the third
    // waits.
    EXPECT_TRUE(first->isStitched() && second->isStitched());
    EXPECT_FALSE(third->isStitched());
    // The merge result is in preview pixels. Photos 4000 wide have previews 400 wide, a factor of
    // 10, so 700 by 320 stands for 7000 by 3200 at full size.
    EXPECT_EQ(model->getStitchImageSize(), QSizeF(7000, 3200));  // photos at 400 x 300 previews
    // The result takes the place of the two merged photos at the head of the list, so the next
    // step joins it with the third.
    EXPECT_EQ(model->getStitchImageList(), (QList<CQLTImage*>{model->stitchResultImage(), third}));

    const HGLOBAL step2 = MakeDib(1050, 330);
    model->addStitchImage(qlt_SMergedImg{.dibH = step2});
    EXPECT_TRUE(third->isStitched());
    // The factor is still that of the photos, not of the previous result: 1050 by 330 becomes
    // 10500 by 3300.
    EXPECT_EQ(model->getStitchImageSize(), QSizeF(10500, 3300));
    EXPECT_EQ(model->getStitchImageList().size(), 1);
    EXPECT_EQ(log.count(platform::notify::kUpdateStitchList), 2);

    model->clearStitchData();
    EXPECT_FALSE(model->isStitched());
    EXPECT_FALSE(first->isStitched() || third->isStitched());
    // The blocks remain the caller's to free, so neither adding nor clearing stitch data may free
    // them.
    GlobalFree(step1);
    GlobalFree(step2);
}

TEST_F(ModelTest, AStitchListOfOneEntryMarksOnlyThatEntry)
{
    CQLTImage* only = add(QSizeF(800, 600));
    const HGLOBAL dib = MakeDib(50, 40);
    // There is no second entry to mark here, and the step must not reach past the end of the list.
    model->addStitchImage(qlt_SMergedImg{.dibH = dib});
    EXPECT_TRUE(only->isStitched());
    GlobalFree(dib);
}

TEST_F(ModelTest, ADibBecomesAnImageOnlyWhenItsHeaderFitsItsBlock)
{
    // A width of 5 needs one padding byte per row, so a reader that ignored the padding would get
    // the lower rows wrong.
    const HGLOBAL sound = MakeDib(5, 3);
    const QImage image = CQLTImageModel::createNSImageFromHDIB(sound);
    ASSERT_EQ(image.size(), QSize(5, 3));
    // A pixel of the top row and one of the bottom row together check the vertical flip and the
    // colour order.
    EXPECT_EQ(image.pixel(4, 0), qRgb(4, 0, 4));
    EXPECT_EQ(image.pixel(1, 2), qRgb(1, 2, 3));

    // Each row takes 300 bytes and the header states 100 rows, but the block has room for 99.
    const HGLOBAL truncated = MakeDib(100, 100, 40 + 300 * 99);
    EXPECT_TRUE(CQLTImageModel::createNSImageFromHDIB(truncated).isNull());
    auto* header = static_cast<int32_t*>(GlobalLock(sound));
    // Index 1 is the width. It is restored afterwards, so that the next check fails on the bit
    // depth alone.
    header[1] = -5;
    EXPECT_TRUE(CQLTImageModel::createNSImageFromHDIB(sound).isNull());
    header[1] = 5;
    static_cast<uint8_t*>(GlobalLock(sound))[14] = 8;
    EXPECT_TRUE(CQLTImageModel::createNSImageFromHDIB(sound).isNull());
    EXPECT_TRUE(CQLTImageModel::createNSImageFromHDIB(0).isNull());
    GlobalFree(sound);
    GlobalFree(truncated);
}

TEST_F(ModelTest, JointPointsAreKeptPerPairAndReplacedWhole)
{
    model->registPoint(1, 2, 0, 0, {1, 2, 3, 4});
    model->registPointArray(2, 3, 1, 0, {{5, 6, 7, 8}, {9, 10, 11, 12}});
    // A second registration for the same pair replaces mode, flag and points together. The first
    // point is gone, not joined by the new one, so a single point with x1 = 13 remains.
    model->registPoint(1, 2, 1, 1, {13, 14, 15, 16});
    qlt_PointInfo info;
    ASSERT_TRUE(model->pointInfo(1, 2, info));
    EXPECT_EQ(info.imageMode, 1);
    EXPECT_EQ(info.noAdjust, 1);
    ASSERT_EQ(info.points.size(), 1);
    EXPECT_EQ(info.points[0].x1, 13);
    ASSERT_NE(model->getPointArray(2, 3), nullptr);
    EXPECT_EQ(model->getPointArray(2, 3)->size(), 2);
    // The order of the pair is part of its key: points kept for (2, 3) are not found under (3, 2).
    EXPECT_EQ(model->getPointArray(3, 2), nullptr);
    EXPECT_FALSE(model->pointInfo(3, 4, info));

    model->addStitchImage(qlt_SMergedImg{});
    model->clearStitchData();  // a reset forgets every point
    EXPECT_EQ(model->getPointArray(1, 2), nullptr);
}

TEST_F(ModelTest, PhaseNotificationsAreHeardWhileTheOldPhaseStands)
{
    QList<int> phasesSeen;
    QObject observer;
    for (const char* name : {platform::notify::kUpdateStitchList, platform::notify::kSetSaveImage})
        platform::NotificationCenter::defaultCenter().addObserver(
            &observer, name, [&](const platform::Notification&) { phasesSeen << model->getPhase(); });
    // The notification goes out before the phase changes, so observers asking the model see 0
    // during the change to 1, and 1 during the change to 2. Setting 2 again sends nothing, which
    // is why two entries are expected.
    model->setPhase(1);
    model->setPhase(2);
    model->setPhase(2);
    EXPECT_EQ(phasesSeen, (QList<int>{0, 1}));
}
