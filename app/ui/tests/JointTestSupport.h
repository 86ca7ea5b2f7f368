// Fixtures of the joint modification tests: textured pictures whose parts match exactly, and
// mouse gestures sent straight to the views.
#pragma once

#include <QImage>
#include <QPointF>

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

// A position in another widget's coordinates, given in the coordinates of the widget it lies on.
QPointF Across(const QWidget* from, const QPointF& point, const QWidget* to);

}  // namespace jointtest
