#include "ArrangeFixture.h"

#include "CameraFiles.h"

#include "model/CQLTImageModel.h"
#include "phases/CImageView.h"
#include "phases/CImgViewSelectPos.h"
#include "phases/CQLSelectPositionCntr.h"
#include "phases/CQLTSelectItemView.h"
#include "ui/NotificationNames.h"
#include "ui/StringsTable.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

namespace notify = platform::notify;

namespace {

class ArrangementViewTest : public ArrangeTest {
protected:
    // Photos photo1.jpg ... photoN.jpg opened in a row.
    void openRow(int count)
    {
        QStringList paths;
        for (int i = 1; i <= count; ++i)
            paths << writePhoto(QString("photo%1.jpg").arg(i));
        openThroughPanel(paths);
        ASSERT_EQ(count, model()->getImgaeCount());
    }

    QStringList row(int count) const
    {
        QStringList names;
        for (int i = 1; i <= count; ++i)
            names << QString("photo%1.jpg").arg(i);
        return names;
    }

    // A point inside a card, a little right of its left edge and below its top.
    QPoint inside(const QString& name, QPoint offset = QPoint(10, 20)) const
    {
        return card(name)->geometry().topLeft() + offset;
    }

    void press(CQLTSelectItemView* item, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mousePress(item, Qt::LeftButton, modifiers, QPoint(20, 20));
        QTest::mouseRelease(item, Qt::LeftButton, modifiers, QPoint(20, 20));
    }

    // A press on the card and a move far enough to start a drag.
    void startDrag(CQLTSelectItemView* item)
    {
        QTest::mousePress(item, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QMouseEvent move(QEvent::MouseMove, QPointF(60, 20), item->mapToGlobal(QPointF(60, 20)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(item, &move);
    }

    QStringList selectedNames() const
    {
        QStringList names;
        for (const QString& name : namesInCellOrder()) {
            if (card(name)->getQLTImage()->isSelected())
                names << name;
        }
        return names;
    }
};

}  // namespace

TEST_F(ArrangementViewTest, TwoFilesDroppedBeforeTheThirdCardOfARowTakeItsPlace)
{
    openRow(5);
    const QString first = writePhoto("new1.jpg"), second = writePhoto("new2.jpg");
    const auto data = fileDrag({first, second});
    const CQLTSelectItemView* third = card("photo3.jpg");

    dragTo(*data, inside("photo3.jpg"));
    EXPECT_TRUE(view()->isShowingDropFrame());
    ASSERT_TRUE(view()->insertView());
    EXPECT_EQ(QRect(third->x() - 1, third->y(), 2, third->height()), view()->insertView()->geometry());
    EXPECT_EQ(QPointF(2, 0), view()->insertPos());

    NotificationLog log({notify::kUpdateImageList, notify::kUpdateMergeDir, notify::kShowGuidance});
    EXPECT_TRUE(dropAt(*data, inside("photo3.jpg")));
    EXPECT_EQ(QStringList({"photo1.jpg", "photo2.jpg", "new1.jpg", "new2.jpg", "photo3.jpg", "photo4.jpg", "photo5.jpg"}),
              namesInCellOrder());
    EXPECT_FALSE(view()->insertView());
    EXPECT_FALSE(view()->isShowingDropFrame());
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_GE(log.count(notify::kUpdateImageList), 1);
    EXPECT_EQ(1, log.count(notify::kUpdateMergeDir));
    EXPECT_EQ(1, log.count(notify::kShowGuidance));

    // The cards stand in the new order, one cell apart, on one line.
    const QStringList order = namesInCellOrder();
    for (int i = 1; i < order.size(); ++i) {
        EXPECT_EQ(card(order[i - 1])->x() + card(order[i - 1])->width(), card(order[i])->x()) << i;
        EXPECT_EQ(card(order[0])->y(), card(order[i])->y()) << i;
    }
}

// Files dropped into an empty window stand in the order they were dropped in, the first one
// first, in a row as in a column.
TEST_F(ArrangementViewTest, FilesDroppedIntoAnEmptyWindowKeepTheirOrder)
{
    for (int direction : {1, 2}) {  // the merge-direction menu's horizontal and vertical
        SCOPED_TRACE(direction);
        arrange()->clearAllItems();
        arrange()->changeImagePos(direction);
        QStringList paths, names;
        for (int i = 55; i <= 58; ++i) {
            names << QString("img_73%1_%2.jpg").arg(i).arg(direction);
            paths << writePhoto(names.last());
        }
        const auto data = fileDrag(paths);
        EXPECT_TRUE(dropAt(*data, QPoint(30, 30)));
        EXPECT_EQ(names, namesInCellOrder());
        EXPECT_EQ(direction - 1, model()->getMergeDir());
    }
}

// At the smallest zoom the cards of one set still tell their photos apart: the names' ends,
// where the numbers are, stay.
TEST_F(ArrangementViewTest, NarrowCardsKeepTheEndsOfTheirNames)
{
    openThroughPanel({writePhoto("prt_20160704_7355.jpg"), writePhoto("prt_20160704_7356.jpg")});
    while (arrange()->getZoomRate() > 10)
        arrange()->clickZoomDown();
    const QString first = card("prt_20160704_7355.jpg")->textField()->text();
    const QString second = card("prt_20160704_7356.jpg")->textField()->text();
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.endsWith("55")) << first.toStdString();
    EXPECT_TRUE(second.endsWith("56")) << second.toStdString();

    // Wide enough, a card shows the whole name.
    while (arrange()->getZoomRate() < 200)
        arrange()->clickZoomUp();
    EXPECT_EQ(card("prt_20160704_7355.jpg")->textField()->text(), "prt_20160704_7355.jpg");
}

TEST_F(ArrangementViewTest, TheInsertMarkerFollowsTheMergeDirection)
{
    openRow(3);
    const auto data = fileDrag({writePhoto("new.jpg")});

    // Before the first card: no bar, insert at the start.
    dragTo(*data, QPoint(2, 2));
    EXPECT_EQ(QPointF(0, 0), view()->insertPos());
    EXPECT_TRUE(view()->insertView()->geometry().isEmpty());

    // Past the last card of the row: the bar after it.
    const CQLTSelectItemView* last = card("photo3.jpg");
    dragTo(*data, last->geometry().topRight() + QPoint(5, 20));
    EXPECT_EQ(QPointF(3, 0), view()->insertPos());
    EXPECT_EQ(QRect(last->x() + last->width(), last->y(), 2, last->height()), view()->insertView()->geometry());

    // A column: the bar lies across the card; below the last card it appends.
    arrange()->changeImagePos(2);
    dragTo(*data, inside("photo2.jpg"));
    const CQLTSelectItemView* middle = card("photo2.jpg");
    EXPECT_EQ(QPointF(0, 1), view()->insertPos());
    EXPECT_EQ(QRect(middle->x(), middle->y() - 1, middle->width(), 2), view()->insertView()->geometry());
    const CQLTSelectItemView* bottom = card("photo3.jpg");
    dragTo(*data, bottom->geometry().bottomLeft() + QPoint(20, 5));
    EXPECT_EQ(QPointF(0, 3), view()->insertPos());
    EXPECT_EQ(QRect(bottom->x(), bottom->y() + bottom->height(), bottom->width(), 2), view()->insertView()->geometry());
    EXPECT_TRUE(dropAt(*data, bottom->geometry().bottomLeft() + QPoint(20, 5)));
    EXPECT_EQ(QStringList({"photo1.jpg", "photo2.jpg", "photo3.jpg", "new.jpg"}), namesInCellOrder());
    EXPECT_EQ(QPointF(0, 3), card("new.jpg")->getQLTImage()->getItemPos());

    // The tile: the whole cell under the mouse, in a grid at least twice the photos each way.
    arrange()->changeImagePos(3);
    EXPECT_GE(view()->colsCount(), 8);
    EXPECT_GE(view()->rowsCount(), 8);
    const QSizeF cell = view()->cellSize();
    const QPoint inCell(int(12 + 5 * cell.width() + 7), int(12 + 6 * cell.height() + 9));
    dragTo(*data, inCell);
    EXPECT_EQ(QPointF(5, 6), view()->insertPos());
    EXPECT_EQ(QRectF(12 + 5 * cell.width(), 12 + 6 * cell.height(), cell.width(), cell.height()).toRect(),
              view()->insertView()->geometry());

    QDragLeaveEvent leave;
    QApplication::sendEvent(view(), &leave);
    EXPECT_FALSE(view()->insertView());
    EXPECT_FALSE(view()->isShowingDropFrame());
}

TEST_F(ArrangementViewTest, ADropPassesOverFoldersAndOpensThePhotosAroundARefusedOne)
{
    openRow(2);
    QDir(path("")).mkdir("folder");
    const QString folder = path("folder");

    // Folders alone show no drop frame; dropping them loads nothing but still tells the phase.
    const auto folders = fileDrag({folder});
    dragTo(*folders, inside("photo1.jpg"));
    EXPECT_FALSE(view()->isShowingDropFrame());
    NotificationLog log({notify::kUpdateImageList, notify::kUpdateMergeDir, notify::kShowGuidance});
    dropAt(*folders, inside("photo1.jpg"));
    EXPECT_EQ(row(2), namesInCellOrder());
    EXPECT_EQ(1, log.count(notify::kUpdateMergeDir));
    EXPECT_EQ(1, log.count(notify::kShowGuidance));

    // A missing file and a folder are passed over; the small photo is refused, the one after it
    // opens, and the alert follows the drop.
    const auto batch = fileDrag({path("missing.jpg"), writePhoto("good.jpg"), folder, writePhoto("small.jpg", 150, 150),
                                 writePhoto("after.jpg")});
    EXPECT_FALSE(dropAt(*batch, inside("photo2.jpg")));
    EXPECT_EQ(QStringList({"photo1.jpg", "good.jpg", "after.jpg", "photo2.jpg"}), namesInCellOrder());
    EXPECT_TRUE(alerts.shown.empty());
    QTest::qWaitFor([&] { return !alerts.shown.empty(); }, 10000);
    EXPECT_EQ(QStringList({platform::LocalizedString("#WarningMsg_20022")}), alerts.messages());
}

TEST_F(ArrangementViewTest, DraggingASelectedCardMovesItWhereItIsDropped)
{
    openRow(4);
    press(card("photo4.jpg"));
    ASSERT_EQ(QStringList({"photo4.jpg"}), selectedNames());

    QSize pictureSize;
    QPoint hotSpot;
    CQLTSelectItemView::setDragRunner([&](QDrag& drag) {
        pictureSize = drag.pixmap().size();
        hotSpot = drag.hotSpot();
        EXPECT_TRUE(drag.mimeData()->hasFormat(CImgViewSelectPos::kItemPasteType));
        dragTo(*drag.mimeData(), inside("photo2.jpg"));
        // A move of cards shows the marker but no drop frame.
        EXPECT_FALSE(view()->isShowingDropFrame());
        EXPECT_TRUE(dropAt(*drag.mimeData(), inside("photo2.jpg")));
    });
    startDrag(card("photo4.jpg"));

    EXPECT_EQ(QStringList({"photo1.jpg", "photo4.jpg", "photo2.jpg", "photo3.jpg"}), namesInCellOrder());
    EXPECT_EQ(card("photo4.jpg")->size(), pictureSize);
    EXPECT_EQ(QPoint(20, 20), hotSpot);
    EXPECT_FALSE(card("photo4.jpg")->isDragging());
    EXPECT_LT(card("photo4.jpg")->x(), card("photo2.jpg")->x());
}

TEST_F(ArrangementViewTest, DraggingTwoSelectedCardsCarriesOnePictureOfBoth)
{
    openRow(4);
    press(card("photo2.jpg"));
    press(card("photo3.jpg"), Qt::ShiftModifier);
    QSize pictureSize;
    QPoint hotSpot;
    CQLTSelectItemView::setDragRunner([&](QDrag& drag) {
        pictureSize = drag.pixmap().size();
        hotSpot = drag.hotSpot();
        EXPECT_TRUE(dropAt(*drag.mimeData(), inside("photo1.jpg")));
    });
    startDrag(card("photo3.jpg"));

    const QSize one = card("photo1.jpg")->size();
    EXPECT_EQ(QSize(2 * one.width(), one.height()), pictureSize);
    // The card that started the drag is the second in the picture.
    EXPECT_EQ(QPoint(one.width() + 20, 20), hotSpot);
    EXPECT_EQ(QStringList({"photo2.jpg", "photo3.jpg", "photo1.jpg", "photo4.jpg"}), namesInCellOrder());
}

TEST_F(ArrangementViewTest, ClicksSelectToggleAndClearTheSelection)
{
    openRow(3);
    // Opening selects the first photo.
    EXPECT_EQ(QStringList({"photo1.jpg"}), selectedNames());
    press(card("photo2.jpg"));
    EXPECT_EQ(QStringList({"photo2.jpg"}), selectedNames());
    press(card("photo3.jpg"), Qt::ShiftModifier);
    EXPECT_EQ(QStringList({"photo2.jpg", "photo3.jpg"}), selectedNames());
    // A plain click on a selected card keeps the selection; Shift on it takes it out alone.
    press(card("photo3.jpg"));
    EXPECT_EQ(QStringList({"photo2.jpg", "photo3.jpg"}), selectedNames());
    press(card("photo2.jpg"), Qt::ShiftModifier);
    EXPECT_EQ(QStringList({"photo3.jpg"}), selectedNames());
    // A click on the picture acts on its card.
    QTest::mouseClick(card("photo1.jpg")->imageView(), Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 5));
    EXPECT_EQ(QStringList({"photo1.jpg", "photo3.jpg"}), selectedNames());
    EXPECT_EQ(2, arrange()->selectedItemCount());
    // A click between the cards clears it.
    QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_TRUE(selectedNames().isEmpty());
    EXPECT_FALSE(arrange()->getCurrentForcusItem());
}

TEST_F(ArrangementViewTest, CardsFollowTheSizeRule)
{
    openThroughPanel({writePhoto("large.jpg", 800, 600), writePhoto("half.jpg", 400, 300), writePhoto("tall.jpg", 300, 400)});
    // Zoom 25 and a middle size of 400: a square of 100 in a card of 132 x 148.
    for (const char* name : {"large.jpg", "half.jpg", "tall.jpg"})
        EXPECT_EQ(QSize(132, 148), card(name)->size()) << name;
    EXPECT_EQ(QSize(100, 75), card("large.jpg")->imageView()->size());
    EXPECT_EQ(50, card("half.jpg")->imageView()->width());
    EXPECT_EQ(50, card("tall.jpg")->imageView()->height());
    // Centred in the square, the name below it.
    const QRect picture = card("large.jpg")->imageView()->geometry();
    EXPECT_EQ(16, picture.left());
    EXPECT_NEAR(16 + 12.5, picture.top(), 1);
    EXPECT_EQ("large.jpg", card("large.jpg")->textField()->text());

    // A quarter turn exchanges the picture's sides.
    press(card("half.jpg"));
    arrange()->clickRotateImage(2);
    EXPECT_EQ(50, card("half.jpg")->imageView()->height());
    EXPECT_LT(card("half.jpg")->imageView()->width(), 40);
    EXPECT_EQ(QSizeF(300, 400), arrange()->getImageSize());

    arrange()->clickZoomUp();
    EXPECT_EQ(QSize(232, 248), card("large.jpg")->size());
    EXPECT_EQ(200, card("large.jpg")->imageView()->width());
}

TEST_F(ArrangementViewTest, TheCardTellsWhatTheCameraRecordedWhenThePointerRestsOnIt)
{
    // A photo with the camera's Exif block spliced in after its start marker.
    QImage picture(qltest::CameraFileValues::kWidth, qltest::CameraFileValues::kHeight, QImage::Format_RGB32);
    picture.fill(QColor(120, 160, 90));
    ASSERT_TRUE(picture.save(path("camera.jpg"), "JPEG"));
    QFile file(path("camera.jpg"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const qltest::Bytes exif = qltest::minimalExifBlock();
    const int length = int(exif.size()) + 2;
    QByteArray app1("\xFF\xE1", 2);
    app1.append(char(length >> 8)).append(char(length & 0xFF));
    app1.append(reinterpret_cast<const char*>(exif.data()), int(exif.size()));
    bytes.insert(2, app1);
    file.seek(0);
    file.write(bytes);
    file.close();

    openThroughPanel({path("camera.jpg"), writePhoto("plain.jpg", 640, 480)});
    const QString told = card("camera.jpg")->toolTip();
    EXPECT_TRUE(told.startsWith("camera.jpg\n")) << told.toStdString();
    EXPECT_TRUE(told.contains(qltest::CameraFileValues::kModel)) << told.toStdString();
    double focal = 0;
    ASSERT_TRUE(card("camera.jpg")->getQLTImage()->getFocalLength(focal));
    EXPECT_TRUE(told.contains(QString::number(focal, 'f', 1) + " mm")) << told.toStdString();
    // Without camera information: the name and the size alone.
    EXPECT_EQ(QStringList({"plain.jpg", platform::FormatString(platform::LocalizedString("#ItemToolTip_Size"), {640, 480})}),
              card("plain.jpg")->toolTip().split('\n'));
}

TEST_F(ArrangementViewTest, CardsTrackThePointerOnlyWhileTheArrangePhaseDrawsThem)
{
    openRow(2);
    CQLTSelectItemView* item = card("photo1.jpg");
    auto enter = [&] {
        QEnterEvent event(QPointF(5, 5), item->mapToGlobal(QPointF(5, 5)), item->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(item, &event);
    };
    auto leave = [&] {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(item, &event);
    };

    item->repaint();
    ASSERT_TRUE(item->hasTrackingRect());
    enter();
    EXPECT_TRUE(item->isOnMouse());
    EXPECT_EQ(Qt::OpenHandCursor, view()->cursor().shape());
    leave();
    EXPECT_FALSE(item->isOnMouse());
    EXPECT_EQ(Qt::ArrowCursor, view()->cursor().shape());

    // Before a phase change the tracking goes, and the pointer over the card is not heard.
    arrange()->deleteTrackingRectAll();
    EXPECT_FALSE(item->hasTrackingRect());
    enter();
    EXPECT_FALSE(item->isOnMouse());
    clickTab(1);
    ASSERT_EQ(1, model()->getPhase());
    QPixmap drawn(item->size());
    item->render(&drawn);
    EXPECT_FALSE(item->hasTrackingRect());
}
