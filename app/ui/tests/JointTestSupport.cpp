/*
 * Supplies simulated mouse input and a fixture for tests of the joint dialog. Photograph pixels
 * are turned into widget positions, which feed drags made of a press, held moves and a release.
 * The fixture's calls build on one another: openPhotos fills the model, stitch merges its photos,
 * and openDialog shows the joint between the first two.
 */
#include "JointTestSupport.h"

#include "dialogs/ModifyDialog/CQLTModifyDialogCtrl.h"
#include "dialogs/ModifyDialog/CQLTModifyItemView.h"
#include "dialogs/ModifyDialog/CQLTModifyView.h"
#include "model/CQLTImage.h"
#include "model/CQLTImageModel.h"
#include "model/CQLTStitch.h"

#include <QApplication>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QWidget>

namespace jointtest {

QImage NoisePicture(int width, int height, unsigned seed)
{
    // The seed fixes the sequence, so repeated calls with the same arguments give the same
    // picture.
    QRandomGenerator random(seed);
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgb(random.bounded(256), random.bounded(256), random.bounded(256));
    }
    return picture;
}

namespace {

// The button is the one that changed and held is the state after the event, so a release names the
// left button but holds none. Delivery is synchronous, which lets the event live on the stack.
void Send(QWidget* receiver, QEvent::Type type, const QPointF& at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, receiver->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(receiver, &event);
}

}  // namespace

void Press(QWidget* receiver, const QPointF& at)
{
    Send(receiver, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
}

void MoveHeld(QWidget* receiver, const QPointF& to)
{
    Send(receiver, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
}

void Release(QWidget* receiver, const QPointF& at)
{
    Send(receiver, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

void Hover(QWidget* receiver, const QPointF& at)
{
    Send(receiver, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
}

void Drag(QWidget* receiver, const QPointF& from, const QPointF& to, int steps)
{
    // The receiver may move under the pointer: every position is taken through the screen, as
    // the pointer's own are.
    const QPointF start = receiver->mapToGlobal(from);
    // Both ends are fixed on the screen before the press, since handling it may already move the
    // receiver.
    const QPointF end = receiver->mapToGlobal(to);
    Press(receiver, from);
    // The last move has fraction 1 and reaches the end itself, so the release happens where the
    // pointer already is.
    for (int i = 1; i <= steps; ++i)
        MoveHeld(receiver, receiver->mapFromGlobal(start + (end - start) * (double(i) / steps)));
    Release(receiver, receiver->mapFromGlobal(end));
}

QPointF PixelIn(const CQLTModifyView* view, int photo, const QPointF& pixel, int receiver)
{
    const double z = view->zoomRate() / 100.0;
    const QRectF& on = view->item(photo)->frame();
    // Pixels count downward but frames upward, so topLeft is the bottom edge here. At zoom 50, in
    // a frame 150 high at y 20, pixel row 40 lies at 20 + 150 - 20 = 150; the return below turns
    // that into 20 from the receiver's top.
    const QPointF yUp = on.topLeft() + QPointF(pixel.x() * z, on.height() - pixel.y() * z);
    const QRectF& in = view->item(receiver)->frame();
    return QPointF(yUp.x() - in.x(), in.height() - (yUp.y() - in.y()));
}

void DragPair(CQLTModifyView* view, const QPointF& from, const QPointF& to, int fromPhoto)
{
    const int toPhoto = fromPhoto == 1 ? 2 : 1;
    CQLTModifyItemView* start = view->item(fromPhoto);
    Hover(start, PixelIn(view, fromPhoto, from, fromPhoto));
    // The end lies over the other photograph but is given in the starting item's coordinates,
    // because that item receives the whole drag.
    Drag(start, PixelIn(view, fromPhoto, from, fromPhoto), PixelIn(view, toPhoto, to, fromPhoto));
}

}  // namespace jointtest

JointFixture::JointFixture() = default;
JointFixture::~JointFixture() = default;

void JointFixture::SetUp()
{
    ShellTest::SetUp();
    model = std::make_unique<CQLTImageModel>();
    // The program keeps one bridge to its end; a test alone makes its own.
    if (!CQLTStitch::GetCurrent())
        ownBridge = std::make_unique<CQLTStitch>();
    joint.firstIndex = 1;
    joint.secondIndex = 2;
    joint.stitchCount = 1;
}

void JointFixture::TearDown()
{
    // The dialog goes first, while the model and the bridge it works with still exist.
    closeDialog();
    // The program's bridge outlives the test; the stitch the test made must not.
    if (CQLTStitch* bridge = CQLTStitch::GetCurrent())
        bridge->terminate();
    ShellTest::TearDown();
    model.reset();
    ownBridge.reset();
}

void JointFixture::openPhotos(const QList<QImage>& pictures)
{
    for (const QImage& picture : pictures) {
        // Numbered by the model's count, because opening a path already in the list would add no
        // photo.
        const QString file = path(QString("photo%1.jpg").arg(model->getImgaeCount() + 1));
        ASSERT_TRUE(picture.save(file, "JPEG", 95));
        ASSERT_TRUE(model->openImage(file, false)) << file.toStdString();
    }
}

void JointFixture::stitch(int mergeDir, int perRow, int rows)
{
    CQLTStitch* bridge = CQLTStitch::GetCurrent();
    // At least one photo must be open, as first() needs a non-empty list.
    const int longest = model->getModifyImageList().first()->getOriginalImageSize().toSize().width();
    ASSERT_TRUE(bridge->stitchInitialize(mergeDir, perRow, rows, model->getModifyImageList(), 0, 35.0f, true, false,
                                         100, 0, {400, longest}));
    bridge->mergePreview();
    ASSERT_TRUE(model->isStitched()) << alertMessages().join("; ").toStdString();
}

CQLTModifyDialogCtrl* JointFixture::openDialog()
{
    closeDialog();
    // The fixture owns the dialog, so the returned pointer is valid until the next openDialog or
    // closeDialog.
    dialog = std::make_unique<CQLTModifyDialogCtrl>();
    dialog->setParam(joint);
    dialog->window()->show();
    return dialog.get();
}

void JointFixture::closeDialog()
{
    dialog.reset();
    // Carries out pending deleteLater calls now, so that no widget of the old dialog lingers into
    // the next step.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
