// The joint views: layout, zoom, dragging a photograph, pairs of corresponding squares and the
// correlation search that refines them.
#include "dialogs/ModifyDialog/CQLTCursorView.h"
#include "dialogs/ModifyDialog/CQLTModifyItemView.h"
#include "dialogs/ModifyDialog/CQLTModifyTemplateView.h"
#include "dialogs/ModifyDialog/CQLTModifyView.h"
#include "model/CQLTImage.h"
#include "model/CQLTImageModel.h"

#include "JointTestSupport.h"

#include <QApplication>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <memory>

namespace {

using jointtest::NoisePicture;

// The patch of a picture whose top-left pixel is (x, y), as the search reads patches.
std::vector<uint8_t> PatchOf(const QImage& rgb, int x, int y)
{
    std::vector<uint8_t> patch(30 * 30 * 3);
    for (int row = 0; row < 30; ++row)
        std::copy_n(rgb.constScanLine(y + row) + x * 3, 90, patch.begin() + row * 90);
    return patch;
}

TEST(CorrelationSearch, FindsTheTrueOffsetOfAnExactPatch)
{
    const QImage target = NoisePicture(200, 150, 7).convertToFormat(QImage::Format_RGB888);
    struct Case {
        int patchX, patchY;  // where the patch really lies (top-left, rows from the top)
        double tx, y0;       // where the square lies now
        QPointF correction;  // x right, y up
    };
    const Case cases[] = {
        {80, 60, 80, 60, {0, 0}},
        {80, 60, 73, 64, {7, 4}},       // right and up
        {80, 60, 95, 45, {-15, -15}},   // the far corner of the reach
        {0, 0, 5, 3, {-5, 3}},          // at the picture's corner the windows are clamped
        {170, 120, 168, 118, {2, -2}},  // the last window that fits
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> patch = PatchOf(target, c.patchX, c.patchY);
        EXPECT_EQ(CQLTModifyView::calc_correlation_value(target.constBits(), c.patchX, c.patchY, patch.data(),
                                                         int(target.bytesPerLine()), 3),
                  0);
        const QPointF found = CQLTModifyView::searchCorrectOffset(target.constBits(), 200, 150, 3,
                                                                  int(target.bytesPerLine()), patch.data(), c.tx, c.y0);
        EXPECT_EQ(found, c.correction) << "patch at " << c.patchX << "," << c.patchY << " from " << c.tx << ","
                                       << c.y0;
    }
}

TEST(CorrelationSearch, ReadsFourBytePixelsAndRanksTiesAndBlackWindowsTheSameEveryTime)
{
    const QImage noise = NoisePicture(120, 100, 3);
    const QImage rgb = noise.convertToFormat(QImage::Format_RGB888);
    const QImage rgbx = noise.convertToFormat(QImage::Format_RGBX8888);
    const std::vector<uint8_t> patch = PatchOf(rgb, 50, 40);
    EXPECT_EQ(CQLTModifyView::searchCorrectOffset(rgbx.constBits(), 120, 100, 4, int(rgbx.bytesPerLine()),
                                                  patch.data(), 45, 42),
              QPointF(5, 2));

    // Every window scores alike on a flat picture: the one scanned last wins.
    QImage flat(100, 100, QImage::Format_RGB888);
    flat.fill(QColor(90, 90, 90));
    const std::vector<uint8_t> flatPatch = PatchOf(flat, 0, 0);
    EXPECT_EQ(CQLTModifyView::searchCorrectOffset(flat.constBits(), 100, 100, 3, int(flat.bytesPerLine()),
                                                  flatPatch.data(), 30, 30),
              QPointF(15, -15));
    // A black window against a patch with light, and a black patch, never divide by zero.
    flat.fill(Qt::black);
    EXPECT_EQ(CQLTModifyView::calc_correlation_value(flat.constBits(), 0, 0, patch.data(), int(flat.bytesPerLine()), 3),
              10000);
    EXPECT_EQ(CQLTModifyView::calc_correlation_value(flat.constBits(), 0, 0, PatchOf(flat, 0, 0).data(),
                                                     int(flat.bytesPerLine()), 3),
              0);
}

// Two photographs cut from one noise picture, the second starting kShift pixels to the right, in
// the joint view inside a scrolling area as the dialog has it.
class ModifyViewTest : public ::testing::Test {
protected:
    static constexpr int kShift = 280;

    void SetUp() override
    {
        if (!CQLTImageModel::GetCurrent())
            ownModel = std::make_unique<CQLTImageModel>();
        model()->setModifyMode(0);
        scene = NoisePicture(kShift + 400, 300, 11);
        photo1.setupStitchItem(scene.copy(0, 0, 400, 300), QSizeF(400, 300));
        photo2.setupStitchItem(scene.copy(kShift, 0, 400, 300), QSizeF(400, 300));
        host.resize(1000, 700);
        scroll = new QScrollArea(&host);
        scroll->setGeometry(0, 0, 1000, 700);
        view = new CQLTModifyView;
        view->resize(980, 680);
        scroll->setWidget(view);
        host.show();
    }

    void TearDown() override { model()->setModifyMode(0); }

    CQLTImageModel* model() const { return CQLTImageModel::GetCurrent(); }
    CQLTModifyItemView* item(int id) const { return view->item(id); }

    void dragPair(const QPointF& on1, const QPointF& on2) { jointtest::DragPair(view, on1, on2); }

    std::unique_ptr<CQLTImageModel> ownModel;
    QImage scene;
    CQLTImage photo1, photo2;
    QWidget host;
    QScrollArea* scroll = nullptr;
    CQLTModifyView* view = nullptr;
};

TEST_F(ModifyViewTest, FirstLayoutPutsThePhotographsSideBySideOrOneAboveTheOther)
{
    for (const bool vertical : {false, true}) {
        view->setModifyImage(&photo1, &photo2, vertical);
        const QRectF a = item(1)->frame();
        const QRectF b = item(2)->frame();
        EXPECT_EQ(a.size(), QSizeF(400, 300));
        const QSizeF needed = view->calcViewSize();
        if (!vertical) {
            EXPECT_EQ(needed, QSizeF(400 + 400 + 90, 300 + 60));
            EXPECT_EQ(b.x() - a.right(), 30);  // the gap is one square side
            EXPECT_EQ(a.y(), b.y());
            EXPECT_NEAR(a.x() + (a.united(b).width()) / 2, view->width() / 2.0, 0.5);
        } else {
            EXPECT_EQ(needed, QSizeF(400 + 60, 300 + 300 + 90));
            EXPECT_EQ(a.y() - b.bottom(), 30);  // photograph 1 above
            EXPECT_EQ(a.x(), b.x());
        }
        EXPECT_FALSE(view->canModify(true));
    }
}

TEST_F(ModifyViewTest, DraggingAPhotographGivesItsPlacementInPixels)
{
    view->setModifyImage(&photo1, &photo2, false);
    const QRectF start = item(2)->frame();
    // Photograph 2 dragged onto its true place over photograph 1, 5 points lower.
    const QPointF from(50, 50);
    jointtest::Drag(item(2), from, from + QPointF(kShift - 430, 5));
    const QList<qlt_STwoPoints> placement = view->modifyView_GetParam(1);
    ASSERT_EQ(placement.size(), 1);
    // Photograph 2's corner and where it lies in photograph 1.
    EXPECT_FLOAT_EQ(placement[0].x1, kShift);
    EXPECT_FLOAT_EQ(placement[0].y1, 5);  // its bottom edge lies 5 pixels lower
    EXPECT_EQ(placement[0].x2, 0);
    EXPECT_EQ(placement[0].y2, 0);
    EXPECT_TRUE(view->canModify(true));
    EXPECT_EQ(view->modifyView_GetParam(3).size(), 1);
    EXPECT_TRUE(view->modifyView_GetParam(7).isEmpty());

    // Once dragged, only that photograph moves; the mode buttons put both back.
    const QRectF placed1 = item(1)->frame();
    jointtest::Drag(item(1), from, from + QPointF(40, 0));
    EXPECT_EQ(item(1)->frame(), placed1);
    view->updateView();
    EXPECT_EQ(item(2)->frame(), start);
    EXPECT_FALSE(view->canModify(true));

    // Dragged out of sight, a photograph returns to where the drag started; a press on the
    // white background moves nothing.
    jointtest::Drag(item(2), from, from + QPointF(3000, 0));
    EXPECT_EQ(item(2)->frame(), start);
    const QRectF before1 = item(1)->frame();
    jointtest::Drag(view, QPointF(5, 5), QPointF(300, 300));
    EXPECT_EQ(item(1)->frame(), before1);
    EXPECT_EQ(item(2)->frame(), start);
}

TEST_F(ModifyViewTest, APlacementRestoredFromItsRecordIsTheOneThatWasMade)
{
    view->setModifyImage(&photo1, &photo2, false);
    view->adjustViewPosition({kShift, 12, 0, 0});
    const QList<qlt_STwoPoints> placement = view->modifyView_GetParam(3);
    ASSERT_EQ(placement.size(), 1);
    EXPECT_FLOAT_EQ(placement[0].x1, kShift);
    EXPECT_FLOAT_EQ(placement[0].y1, 12);
}

TEST_F(ModifyViewTest, ADroppedPairIsRefinedOntoTheMatchingPlace)
{
    model()->setModifyMode(1);
    view->setModifyImage(&photo1, &photo2, false);
    view->updateView();
    // A detail at (330, 140) of photograph 1 lies at (50, 140) of photograph 2; dropped 6 pixels
    // right of and 4 above it.
    dragPair(QPointF(330, 140), QPointF(330 - kShift + 6, 140 - 4));
    ASSERT_EQ(view->pointArray().size(), 1);
    const qlt_SModifyPoint& pair = view->pointArray()[0];
    EXPECT_FLOAT_EQ(pair.x1, 330 - 15);
    EXPECT_FLOAT_EQ(pair.y1, 300 - 140 - 15);  // the square's lower-left corner, y upward
    EXPECT_FLOAT_EQ(pair.x2, pair.x1 - kShift);
    EXPECT_FLOAT_EQ(pair.y2, pair.y1);
    // The square jumped to the refined place; it shows photograph 1's patch, its partner the
    // photograph 2 patch under it: the same pixels.
    EXPECT_EQ(pair.second->frame().topLeft(), item(2)->frame().topLeft() + QPointF(pair.x2, pair.y2));
    EXPECT_EQ(pair.first->pointImage().convertToFormat(QImage::Format_RGB32),
              pair.second->pointImage().convertToFormat(QImage::Format_RGB32));
    EXPECT_FALSE(pair.first->isFocus());
    EXPECT_FALSE(pair.second->isFocus());

    // The engine's form counts y downward from each photograph's top edge.
    const QList<qlt_STwoPoints> engine = view->modifyView_GetParam(2);
    ASSERT_EQ(engine.size(), 1);
    EXPECT_FLOAT_EQ(engine[0].y1, 140 + 15);
    EXPECT_FLOAT_EQ(engine[0].y2, 140 + 15);

    // Dragged the other way, from photograph 2, the square dropped on photograph 1 is refined.
    jointtest::DragPair(view, QPointF(90, 200), QPointF(90 + kShift - 5, 200 + 7), 2);
    ASSERT_EQ(view->pointArray().size(), 2);
    const qlt_SModifyPoint& back = view->pointArray()[1];
    EXPECT_FLOAT_EQ(back.x2, 90 - 15);
    EXPECT_FLOAT_EQ(back.x1, back.x2 + kShift);
    EXPECT_FLOAT_EQ(back.y1, back.y2);
    EXPECT_EQ(back.first->itemView(), item(2));  // made on photograph 2, dragged onto 1
}

TEST_F(ModifyViewTest, PairsEnableOkFromTwoOnAndAreDiscardedWhenDroppedBesideThePhotograph)
{
    model()->setModifyMode(1);
    view->setModifyImage(&photo1, &photo2, false);
    view->updateView();
    dragPair(QPointF(320, 60), QPointF(320 - kShift, 60));
    EXPECT_FALSE(view->canModify(false));
    dragPair(QPointF(350, 240), QPointF(350 - kShift, 240));
    EXPECT_TRUE(view->canModify(false));

    // Released beside photograph 2: both new squares go.
    const int squares = int(view->findChildren<CQLTModifyTemplateView*>().size());
    dragPair(QPointF(300, 150), QPointF(-60, 150));
    EXPECT_EQ(view->pointArray().size(), 2);
    EXPECT_EQ(view->findChildren<CQLTModifyTemplateView*>().size(), squares);

    // A square dragged off its photograph takes its pair with it.
    CQLTModifyTemplateView* square = view->pointArray()[0].second;
    jointtest::Drag(square, QPointF(15, 15), QPointF(15, 15) + QPointF(0, -400));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->pointArray().size(), 1);
    EXPECT_FALSE(view->canModify(false));

    // Dragged a little, it is refined back onto the matching place.
    const qlt_SModifyPoint kept = view->pointArray()[0];
    jointtest::Drag(kept.second, QPointF(15, 15), QPointF(15 + 4, 15 - 3));
    EXPECT_FLOAT_EQ(view->pointArray()[0].x2, kept.x2);
    EXPECT_FLOAT_EQ(view->pointArray()[0].y2, kept.y2);
}

TEST_F(ModifyViewTest, ZoomingKeepsTheSquaresOnTheirPixelsAndScalesDistancesFromTheCentre)
{
    model()->setModifyMode(1);
    view->setModifyImage(&photo1, &photo2, false);
    view->updateView();
    dragPair(QPointF(330, 140), QPointF(330 - kShift, 140));
    const qlt_SModifyPoint before = view->pointArray()[0];
    const QPointF gap = item(2)->frame().topLeft() - item(1)->frame().topLeft();
    view->setZoomRate(200);
    EXPECT_EQ(item(1)->frame().size(), QSizeF(800, 600));
    EXPECT_EQ(item(2)->frame().topLeft() - item(1)->frame().topLeft(), gap * 2);
    const qlt_SModifyPoint after = view->pointArray()[0];
    EXPECT_EQ(after.x1, before.x1);
    EXPECT_EQ(after.first->frame(),
              QRectF(item(1)->frame().topLeft() + QPointF(before.x1, before.y1) * 2, QSizeF(60, 60)));
    EXPECT_EQ(view->modifyView_GetParam(2)[0].x2, before.x2);
}

TEST_F(ModifyViewTest, StoredPairsComeBackAsGreenSquaresShowingEachOthersPatch)
{
    model()->setModifyMode(1);
    view->setModifyImage(&photo1, &photo2, false);
    view->updateView();
    view->setupPointsView({{300, 100, 300 - kShift, 100}, {360, 40, 360 - kShift, 40}});
    ASSERT_EQ(view->pointArray().size(), 2);
    for (const qlt_SModifyPoint& pair : view->pointArray()) {
        EXPECT_FALSE(pair.first->isFocus());
        EXPECT_EQ(pair.first->fraction(), 0.5f);
        EXPECT_EQ(pair.first->pointImage().convertToFormat(QImage::Format_RGB32),
                  pair.second->pointImage().convertToFormat(QImage::Format_RGB32));
    }
    EXPECT_TRUE(view->canModify(false));
    view->setHiddenPointsArray(true);
    EXPECT_TRUE(view->pointArray()[0].first->isHidden());
    view->setHiddenPointsArray(false);
    EXPECT_FALSE(view->pointArray()[1].second->isHidden());
}

TEST_F(ModifyViewTest, ATurnedPhotographIsShownTurnedAndItsPointsCountFromItsNewTop)
{
    photo1.setRotateAngle(90);
    model()->setModifyMode(1);
    view->setModifyImage(&photo1, &photo2, false);
    EXPECT_EQ(item(1)->frame().size(), QSizeF(300, 400));
    // Turned counter-clockwise: the picture's top-right pixel is now the top-left one.
    EXPECT_EQ(item(1)->itemImage().pixel(0, 0), photo1.getMiddleImageNS().pixel(399, 0));
    view->setupPointsView({{10, 20, 30, 40}});
    const QList<qlt_STwoPoints> engine = view->modifyView_GetParam(2);
    EXPECT_FLOAT_EQ(engine[0].y1, 400 - 20);
    EXPECT_FLOAT_EQ(engine[0].y2, 300 - 40);
}

}  // namespace
