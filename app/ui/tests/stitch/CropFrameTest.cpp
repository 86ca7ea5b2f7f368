// The save phase's crop frame over a merged panorama: where it lies for the bridge's crop, how a
// move and a resize are kept on the picture and above the minimum, and what the mouse starts.
#include "StitchTestSupport.h"

#include "model/CQLTImage.h"
#include "phases/CQLTCropGroupView.h"
#include "phases/CQLTSaveItemView.h"

#include <QApplication>
#include <QMouseEvent>

namespace {

class CropFrameTest : public StitchTest {
protected:
    // A panorama of 800 x 400 at a coefficient of 1, so that middle and full-size pixels agree,
    // with the crop rectangle given, shown at the zoom.
    void show(tagRECT crop, int zoom)
    {
        Engine().fullWidth = 800;
        Engine().fullHeight = 400;
        Engine().crop = crop;
        FakeSource photos(3);
        ASSERT_TRUE(bridge->stitchInitialize(0, 3, 1, photos, 0, 35.0f, true, true, 100, 0, qlt_SFraction{400, 400}));
        bridge->mergePreview();
        image.setupStitchItem(QImage(800, 400, QImage::Format_RGB32), QSizeF(800, 400));
        item.setQLTImage(&image);
        item.setZoomRate(zoom);
        item.update();
        frame = item.cropGroupView();
    }
    // A drag from a point of the frame by (dx, dy) points, y-up, as the mouse makes it.
    void drag(QPointF from, qreal dx, qreal dy)
    {
        frame->mouseDown(from, from);
        frame->mouseDragged(from + QPointF(dx, dy), from + QPointF(dx, dy));
        frame->mouseUp();
    }
    QRectF inner() const { return frame->frameYUp().adjusted(3, 3, -3, -3); }
    QPointF onLeftLine() const { return QPointF(frame->lineFrame().x() + 1, frame->frameYUp().height() / 3); }

    CQLTImage image;
    CQLTSaveItemView item;
    CQLTCropGroupView* frame = nullptr;
};

}  // namespace

TEST_F(CropFrameTest, TheFrameLiesOnTheCropAndGivesItBack)
{
    show(tagRECT{0, 0, 800, 400}, 100);
    EXPECT_EQ(item.imageViewFrame(), QRectF(16, 16, 800, 400));
    EXPECT_EQ(frame->frameYUp(), QRectF(13, 13, 806, 406));
    EXPECT_EQ(frame->lineFrame(), QRectF(3, 3, 800, 400));
    // Each handle centred on the line.
    EXPECT_EQ(frame->handleFrame(CQLTCropGroupView::kBottomLeft), QRectF(1, 1, 6, 6));
    EXPECT_EQ(frame->handleFrame(CQLTCropGroupView::kTopRight), QRectF(799, 399, 6, 6));
    EXPECT_EQ(frame->handleFrame(CQLTCropGroupView::kTopCenter), QRectF(400, 399, 6, 6));
    EXPECT_EQ(frame->currentMiddleRect(), (tagRECT{0, 0, 800, 400}));
    EXPECT_TRUE(frame->isVisibleTo(&item));

    // At half size, a crop off the corners: y runs down in the crop and up in the frame.
    show(tagRECT{100, 50, 500, 350}, 50);
    EXPECT_EQ(frame->lineFrame().size(), QSizeF(200, 150));
    EXPECT_EQ(frame->frameYUp().topLeft(), QPointF(16 + 50 - 3, 16 + 25 - 3));
    EXPECT_EQ(frame->currentMiddleRect(), (tagRECT{100, 50, 500, 350}));
}

TEST_F(CropFrameTest, AMovedFrameStopsAtEachEdgeOfThePicture)
{
    struct Case {
        const char* name;
        qreal dx, dy;
    } cases[] = {{"left", -900, 0}, {"right", 900, 0}, {"top", 0, 900}, {"bottom", 0, -900}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(tagRECT{100, 50, 500, 350}, 100);
        const QSizeF size = frame->frameYUp().size();
        drag(onLeftLine(), c.dx, c.dy);
        EXPECT_EQ(frame->frameYUp().size(), size);
        const QRectF picture = item.imageViewFrame(), in = inner();
        if (c.dx < 0) {
            EXPECT_EQ(in.left(), picture.left());
        }
        if (c.dx > 0) {
            EXPECT_EQ(in.right(), picture.right());
        }
        if (c.dy > 0) {
            EXPECT_EQ(in.bottom(), picture.bottom());  // y-up: the top edge
        }
        if (c.dy < 0) {
            EXPECT_EQ(in.top(), picture.top());
        }
    }
    // The bridge has the moved crop: against the left edge, 400 wide as before.
    show(tagRECT{100, 50, 500, 350}, 100);
    drag(onLeftLine(), -900, 0);
    const tagRECT moved = bridge->getMiddleCropRect();
    EXPECT_EQ(moved.left, 0);
    EXPECT_EQ(moved.right, 400);
    EXPECT_EQ(moved.top, 50);
}

TEST_F(CropFrameTest, AResizedFrameKeepsItsOppositeEdgeAndTheMinimum)
{
    show(tagRECT{100, 50, 500, 350}, 100);
    const QRectF before = frame->frameYUp();
    const QPointF topLeft = frame->handleFrame(CQLTCropGroupView::kTopLeft).center();
    drag(topLeft, 1000, 0);
    const QRectF after = frame->frameYUp();
    EXPECT_EQ(after.right(), before.right());
    EXPECT_EQ(after.top(), before.top());
    // The minimum of 100 full-size pixels, less the point the minimum check takes off.
    EXPECT_EQ(after.width(), 100 + 6 - 1);
    // The frame's line is a point short of it; the bridge holds the crop at the minimum.
    const tagRECT crop = bridge->getOrgCropRect();
    EXPECT_EQ(crop.right - crop.left, 100);

    // Growing by the bottom-right handle moves only the bottom and right edges.
    show(tagRECT{100, 50, 500, 350}, 100);
    const QRectF start = frame->frameYUp();
    drag(frame->handleFrame(CQLTCropGroupView::kBottomRight).center(), 40, -30);
    EXPECT_EQ(frame->frameYUp().left(), start.left());
    EXPECT_EQ(frame->frameYUp().bottom(), start.bottom());  // y-up: the top edge stays
    EXPECT_NEAR(frame->frameYUp().width(), start.width() + 40, 1);
    EXPECT_NEAR(frame->frameYUp().height(), start.height() + 30, 1);
}

// A scale chosen in the adjust dialog holds across changes of the crop: the size saved, and the
// size the full-size render is made at, are the new crop at that scale.
TEST_F(CropFrameTest, ACropChangedByTheFrameKeepsTheChosenScale)
{
    show(tagRECT{100, 50, 500, 350}, 100);
    const QSizeF whole = model->saveImageSizeOrg();
    ASSERT_EQ(whole, QSizeF(400, 300));
    model->setReductionRate(50);  // as the adjust dialog's Close hands it over
    model->setSaveImageSize(QSizeF(200, 150));

    drag(frame->handleFrame(CQLTCropGroupView::kBottomRight).center(), 40, -30);
    const tagRECT crop = bridge->getOrgCropRect();
    const QSizeF cropped(crop.right - crop.left, crop.bottom - crop.top);
    ASSERT_NE(cropped, whole);
    EXPECT_EQ(model->reductionRate(), 50);
    EXPECT_EQ(model->saveImageSizeOrg(), cropped);
    EXPECT_EQ(model->saveImageSize(), QSizeF(cropped.width() * 50 / 100, cropped.height() * 50 / 100));

    QString path;
    float angle = 0;
    ASSERT_TRUE(bridge->getFinalImageFile(path, angle, false));
    EXPECT_EQ(Engine().renderSize.cx, int(cropped.width() * 50 / 100));
    EXPECT_EQ(Engine().renderSize.cy, int(cropped.height() * 50 / 100));
}

TEST_F(CropFrameTest, TheLineMovesAHandleResizesTheInsideDoesNothing)
{
    show(tagRECT{100, 50, 500, 350}, 100);
    struct Case {
        const char* name;
        QPointF point;
        int dragID;
    } cases[] = {
        {"on the line", onLeftLine(), CQLTCropGroupView::kMoving},
        {"inside", QPointF(frame->frameYUp().width() / 2, frame->frameYUp().height() / 2), CQLTCropGroupView::kNoDrag},
        {"on a handle on the line", frame->handleFrame(CQLTCropGroupView::kMiddleLeft).center(),
         CQLTCropGroupView::kResizing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF before = frame->frameYUp();
        frame->mouseDown(c.point, c.point);
        EXPECT_EQ(frame->dragID(), c.dragID);
        frame->mouseDragged(c.point + QPointF(-10, 0), c.point + QPointF(-10, 0));
        if (c.dragID == CQLTCropGroupView::kNoDrag)
            EXPECT_EQ(frame->frameYUp(), before);
        else
            EXPECT_NE(frame->frameYUp(), before);
        frame->mouseUp();
        EXPECT_EQ(frame->dragID(), CQLTCropGroupView::kNoDrag);
        show(tagRECT{100, 50, 500, 350}, 100);
    }
}

TEST_F(CropFrameTest, TheFirstMoveAfterTheMouseLeftChangesNoCursor)
{
    show(tagRECT{100, 50, 500, 350}, 100);
    const QPointF corner = frame->handleFrame(CQLTCropGroupView::kTopLeft).center();
    const QPointF side = frame->handleFrame(CQLTCropGroupView::kMiddleLeft).center();
    frame->mouseMoved(corner);
    ASSERT_TRUE(frame->currentCursor());
    const Qt::CursorShape diagonal = frame->currentCursor()->shape();
    EXPECT_EQ(frame->cursor().shape(), diagonal);  // the frame shows what it chose
    frame->mouseExited();
    frame->mouseMoved(side);
    EXPECT_EQ(frame->currentCursor()->shape(), diagonal);
    frame->mouseMoved(side);
    EXPECT_EQ(frame->currentCursor()->shape(), Qt::SizeHorCursor);
    EXPECT_EQ(frame->cursor().shape(), Qt::SizeHorCursor);
    frame->mouseMoved(QPointF(200, 150));  // off the handles
    EXPECT_FALSE(frame->currentCursor());
}

TEST_F(CropFrameTest, WithCroppingOffTheFrameIsHidden)
{
    show(tagRECT{100, 50, 500, 350}, 100);
    model->setIsCrop(false);
    item.update();
    EXPECT_FALSE(frame->isVisibleTo(&item));
}

TEST_F(CropFrameTest, TheMouseDragsTheFrameTheWayItMoves)
{
    show(tagRECT{100, 50, 500, 350}, 100);
    const QRectF before = frame->frameYUp();
    // On the left line, in the widget's own y-down coordinates; down the screen is down the frame.
    const QPointF press(frame->lineFrame().x() + 1, frame->height() / 3.0);
    const QPointF global(500, 500);
    auto send = [&](QEvent::Type type, QPointF at, QPointF screen, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, at, screen, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(frame, &event);
    };
    send(QEvent::MouseButtonPress, press, global, Qt::LeftButton);
    EXPECT_EQ(frame->dragID(), CQLTCropGroupView::kMoving);
    send(QEvent::MouseMove, press + QPointF(-30, 10), global + QPointF(-30, 10), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, press + QPointF(-30, 10), global + QPointF(-30, 10), Qt::NoButton);
    EXPECT_EQ(frame->frameYUp().topLeft(), before.topLeft() + QPointF(-30, -10));
    EXPECT_EQ(bridge->getMiddleCropRect().left, 70);
    EXPECT_EQ(bridge->getMiddleCropRect().top, 60);

    // A handle takes the window's movement: the bottom edge follows the mouse down.
    const QRectF grown = frame->frameYUp();
    const QRectF handle = frame->handleFrame(CQLTCropGroupView::kBottomCenter);
    const QPointF onHandle(handle.center().x(), frame->height() - handle.center().y());
    send(QEvent::MouseButtonPress, onHandle, global, Qt::LeftButton);
    send(QEvent::MouseMove, onHandle + QPointF(0, 20), global + QPointF(0, 20), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, onHandle + QPointF(0, 20), global + QPointF(0, 20), Qt::NoButton);
    EXPECT_EQ(frame->frameYUp().bottom(), grown.bottom());  // y-up: the top stays
    EXPECT_NEAR(frame->frameYUp().top(), grown.top() - 20, 1);
}
