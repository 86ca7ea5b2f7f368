// Correcting a joint of a stitched pair of generated photographs through the dialog, with the
// engine: by dragging one photograph and by pairs of corresponding points, and a correction the
// engine refuses.
#include "dialogs/ModifyDialog/CQLTModifyDialogCtrl.h"
#include "dialogs/ModifyDialog/CQLTModifyItemView.h"
#include "dialogs/ModifyDialog/CQLTModifyView.h"
#include "model/CQLTImage.h"
#include "model/CQLTImageModel.h"
#include "model/CQLTStitch.h"
#include "ui/StringsTable.h"

#include "JointTestSupport.h"
#include "SyntheticScene.h"

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr double kFocal = 35.0 / 43.26;  // a 35 mm lens, in units of the photograph's diagonal
constexpr double kPanDegrees = 30;
constexpr double kMiddleScale = 400.0 / kWidth;  // the photographs' middle-size images are 400 wide

QImage ToQImage(const samples::RgbImage& photo)
{
    QImage image(photo.width, photo.height, QImage::Format_RGB888);
    for (int y = 0; y < photo.height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < photo.width; ++x) {
            const uint8_t* bgr = &photo.bgr[(size_t(y) * photo.width + x) * 3];
            row[x * 3] = bgr[2];
            row[x * 3 + 1] = bgr[1];
            row[x * 3 + 2] = bgr[0];
        }
    }
    return image;
}

double Radians(double degrees)
{
    return degrees * M_PI / 180;
}

// Where a middle-size pixel of photograph 1 shows in photograph 2, from the two cameras: the
// second camera is turned kPanDegrees to the right of the first.
QPointF InSecond(const QPointF& middle1)
{
    const double diagonal = std::hypot(double(kWidth), double(kHeight));
    const double u = (middle1.x() / kMiddleScale - kWidth / 2.0) / diagonal;
    const double v = (middle1.y() / kMiddleScale - kHeight / 2.0) / diagonal;
    // Photograph 1 looks along z; the scene direction of its ray turned into camera 2.
    const double b = Radians(-kPanDegrees);
    const double x = std::cos(b) * u + std::sin(b) * kFocal;
    const double z = -std::sin(b) * u + std::cos(b) * kFocal;
    const double u2 = x * kFocal / z;
    const double v2 = v * kFocal / z;
    return QPointF((u2 * diagonal + kWidth / 2.0) * kMiddleScale, (v2 * diagonal + kHeight / 2.0) * kMiddleScale);
}

class JointCorrectionTest : public JointFixture {
protected:
    void SetUp() override
    {
        JointFixture::SetUp();
        QList<QImage> photos;
        for (const double pan : {0.0, kPanDegrees})
            photos.append(ToQImage(samples::RenderPanPhoto(kWidth, kHeight, kFocal, {0, Radians(-pan), 0})));
        openPhotos(photos);
        stitch(0, 2, 1);
        stitched = preview();
    }

    QImage preview() const { return model->stitchResultImage()->getMiddleImageNS(); }
    QDialog* window() const { return static_cast<QDialog*>(dialog->window()); }
    CQLTModifyView* view() const { return dialog->modifyView(); }

    // Photograph 2 dragged so that its left edge lies dx pixels right of photograph 1's.
    void dragPhotograph2To(double dx)
    {
        CQLTModifyItemView* second = view()->item(2);
        const double now = second->frame().x() - view()->item(1)->frame().x();
        jointtest::Drag(second, QPointF(100, 100), QPointF(100 + dx - now, 100), 8);
    }

    QImage stitched;
};

TEST_F(JointCorrectionTest, DraggingAndCorrespondingPointsMergeTheJointAgain)
{
    // Where the centre of photograph 1 lies in photograph 2 gives the true placement.
    const QPointF centre(200, 150);
    const double trueDx = centre.x() - InSecond(centre).x();
    ASSERT_GT(trueDx, 150);
    ASSERT_LT(trueDx, 300);

    // Placement as made, first where the centres match, then 40 pixels further right: the
    // panorama grows by that much, photograph 1 still at its left end.
    openDialog();
    dialog->_button_AdjustImage->click();
    ASSERT_FALSE(dialog->_button_AdjustImage->isChecked());
    dragPhotograph2To(trueDx);
    ASSERT_TRUE(dialog->_button_OK->isEnabled());
    dialog->_button_OK->click();
    ASSERT_EQ(window()->result(), CQLTModifyDialogCtrl::kResultOK) << alertMessages().join("; ").toStdString();
    const QImage placed = preview();

    // The next opening brings the placement back, and the check box as it was.
    openDialog();
    EXPECT_EQ(dialog->mode(), 0);
    EXPECT_FALSE(dialog->_button_AdjustImage->isChecked());
    EXPECT_NEAR(view()->item(2)->frame().x() - view()->item(1)->frame().x(), trueDx, 0.5);
    dragPhotograph2To(trueDx + 40);
    dialog->_button_OK->click();
    ASSERT_EQ(window()->result(), CQLTModifyDialogCtrl::kResultOK) << alertMessages().join("; ").toStdString();
    const QImage moved = preview();
    EXPECT_NEAR(moved.width() - placed.width(), 40, 8);
    for (const QImage& panorama : {placed, moved})
        EXPECT_NE(panorama.pixel(2, panorama.height() / 2), qRgb(255, 255, 255));

    openDialog();
    // Two pairs of corresponding points, each dropped a few pixels off its true place and
    // refined there, put the panorama back to the width of the automatic merge.
    dialog->_button_Mode_Point->click();
    for (const QPointF& detail : {QPointF(320, 90), QPointF(345, 230)})
        jointtest::DragPair(view(), detail, InSecond(detail) + QPointF(3, -2));
    ASSERT_EQ(view()->pointArray().size(), 2);
    for (const qlt_SModifyPoint& pair : view()->pointArray()) {
        // Square corners, y upward from the bottom edge; the truth is at the centres.
        const QPointF centre1(pair.x1 + 15, 300 - pair.y1 - 15);
        const QPointF centre2(pair.x2 + 15, 300 - pair.y2 - 15);
        EXPECT_NEAR(centre2.x(), InSecond(centre1).x(), 1.5);
        EXPECT_NEAR(centre2.y(), InSecond(centre1).y(), 1.5);
    }
    ASSERT_TRUE(dialog->_button_OK->isEnabled());
    dialog->_button_OK->click();
    ASSERT_EQ(window()->result(), CQLTModifyDialogCtrl::kResultOK) << alertMessages().join("; ").toStdString();
    const QImage corrected = preview();
    EXPECT_NE(corrected, moved);
    EXPECT_NEAR(corrected.width(), stitched.width(), 6);

    // Reopened after OK, the dialog is in point mode with the pairs.
    openDialog();
    EXPECT_EQ(dialog->mode(), 1);
    EXPECT_TRUE(dialog->_button_Mode_Point->isChecked());
    EXPECT_EQ(view()->pointArray().size(), 2);
    EXPECT_TRUE(alerts.shown.empty()) << alertMessages().join("; ").toStdString();
}

TEST_F(JointCorrectionTest, ACorrectionTheEngineRefusesLeavesThePanoramaAsItWas)
{
    openDialog();
    dialog->_button_Mode_Point->click();
    // Pairs that pass the overlap test but turn photograph 2 by 45 degrees.
    view()->setupPointsView({{330, 200, 80, 200}, {330, 50, 200, 80}});
    dialog->check_can_modify({});
    const unsigned long dib = CQLTStitch::GetCurrent()->getMergeImage().dibH;
    dialog->_button_OK->click();
    EXPECT_EQ(window()->result(), 0);  // the dialog stays open with its input
    EXPECT_FALSE(alerts.shown.empty());
    EXPECT_EQ(preview(), stitched);
    EXPECT_EQ(CQLTStitch::GetCurrent()->getMergeImage().dibH, dib);
    qlt_PointInfo info;
    EXPECT_FALSE(model->pointInfo(1, 2, info));
    EXPECT_EQ(view()->pointArray().size(), 2);
}

}  // namespace

namespace {

// Two photographs of a column, the second tilted 20 degrees below the first.
class ColumnJointTest : public JointFixture {
protected:
    CQLTModifyView* view() const { return dialog->modifyView(); }
};

TEST_F(ColumnJointTest, AJointBetweenRowsShowsThePhotographsOneAboveTheOther)
{
    model->setMergeDir(1);
    QList<QImage> photos;
    for (const double tilt : {0.0, 20.0})
        photos.append(ToQImage(samples::RenderPanPhoto(kWidth, kHeight, kFocal, {Radians(tilt), 0, 0})));
    openPhotos(photos);
    stitch(1, 1, 2);

    openDialog();
    EXPECT_TRUE(dialog->isVertical());
    const QRectF upper = view()->item(1)->frame();
    const QRectF lower = view()->item(2)->frame();
    EXPECT_EQ(upper.y() - lower.bottom(), 30);  // y upward: photograph 1 lies above

    // Photograph 2 lifted onto photograph 1 by half its height overlaps by 50 % along the joint.
    jointtest::Drag(view()->item(2), QPointF(100, 100), QPointF(100, 100 - (150 + 30)), 6);
    dialog->_button_OK->click();
    EXPECT_FALSE(alertMessages().contains(platform::LocalizedString("#ErrorMsg_10014")));
    EXPECT_EQ(static_cast<QDialog*>(dialog->window())->result(), CQLTModifyDialogCtrl::kResultOK)
        << alertMessages().join("; ").toStdString();
}

}  // namespace
