// Fixtures of the joint modification tests: textured pictures whose parts match exactly, and
// mouse gestures sent straight to the views.
#pragma once

#include "ShellFixture.h"

#include "model/QLTypes.h"

#include <QImage>
#include <QList>
#include <QPointF>

#include <gtest/gtest.h>

#include <memory>

class CQLTImageModel;
class CQLTModifyDialogCtrl;
class CQLTModifyView;
class CQLTStitch;
class QWidget;

namespace jointtest {

// A picture of random colour noise, the same for the same seed.
QImage NoisePicture(int width, int height, unsigned seed);

// Press at from, move in steps to to, release there; both positions in the receiver's widget
// coordinates at the press, and every event goes to the receiver, as to the widget that holds
// the mouse.
void Drag(QWidget* receiver, const QPointF& from, const QPointF& to, int steps = 4);
void Press(QWidget* receiver, const QPointF& at);
void MoveHeld(QWidget* receiver, const QPointF& to);
void Release(QWidget* receiver, const QPointF& at);
void Hover(QWidget* receiver, const QPointF& at);

// A pixel of a photograph (x right, y down from its top) in the widget coordinates of a
// photograph's view (the same photograph or the other), worked out from the frames.
QPointF PixelIn(const CQLTModifyView* view, int photo, const QPointF& pixel, int receiver);

// Drags a new pair of squares from a pixel of one photograph (1 unless said) to a pixel of the
// other.
void DragPair(CQLTModifyView* view, const QPointF& from, const QPointF& to, int fromPhoto = 1);

}  // namespace jointtest

// The shell's test services (alerts recorded instead of shown, fresh defaults, the bundle's
// strings and pictures) with an image model holding the photographs written for the test, the
// stitch bridge and the joint dialog of photographs 1 and 2.
class JointFixture : public ShellTest {
protected:
    JointFixture();
    ~JointFixture() override;
    void SetUp() override;
    void TearDown() override;

    // Writes the pictures as photographs and opens them in the model, in this order.
    void openPhotos(const QList<QImage>& pictures);
    // Stitches the model's photographs through the bridge and the engine (35 mm lens, turning
    // the camera) in the layout given.
    void stitch(int mergeDir, int perRow, int rows);
    // A new dialog set up for the joint of photographs 1 and 2.
    CQLTModifyDialogCtrl* openDialog();
    void closeDialog();
    QStringList alertMessages() const { return alerts.messages(); }

    std::unique_ptr<CQLTImageModel> model;
    std::unique_ptr<CQLTStitch> ownBridge;
    std::unique_ptr<CQLTModifyDialogCtrl> dialog;
    qlt_SJointInfo joint;
};
