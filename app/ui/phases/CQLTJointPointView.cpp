/*
 * Draws one joint marker and passes mouse contact on. Entering or leaving makes the parent card
 * work out the highlight again from a mouse position in window coordinates, and a left press posts
 * the joint. Painting also refreshes the tracking record, which therefore dates from the last
 * paint.
 */
#include "CQLTJointPointView.h"

#include "CQLTStitchResultView.h"
#include "ui/NotificationCenter.h"
#include "ui/NotificationNames.h"

#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

CQLTJointPointView::CQLTJointPointView(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
}

void CQLTJointPointView::setupTrackingRect()
{
    const QRect visible = visibleRegion().boundingRect();
    // Kept in window coordinates, so a marker that moves with its card counts as changed although
    // its own rectangle stays the same.
    const QRect inWindow(mapTo(window(), visible.topLeft()), visible.size());
    if (inWindow == _lastTrackingRect && _trackingTag != 0)
        return;
    _lastTrackingRect = inWindow;
    _trackingTag = 1;
}

void CQLTJointPointView::deleteTrackingRect()
{
    _trackingTag = 0;
    _lastTrackingRect = QRect();
}

void CQLTJointPointView::paintEvent(QPaintEvent*)
{
    setupTrackingRect();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor colour = _hilite ? QColor::fromRgbF(0, 1.0f, 0) : QColor::fromRgbF(0.6f, 1.0f, 0.6f);
    painter.setPen(QPen(colour, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(1, 1, width() - 2, height() - 2));
}

void CQLTJointPointView::enterEvent(QEnterEvent* event)
{
    if (auto* card = dynamic_cast<CQLTStitchResultView*>(parentWidget()))
        card->updateHilite(mapTo(window(), event->position().toPoint()));
}

void CQLTJointPointView::leaveEvent(QEvent*)
{
    // A leave event carries no position, so the cursor itself is asked.
    if (auto* card = dynamic_cast<CQLTStitchResultView*>(parentWidget()))
        card->updateHilite(window()->mapFromGlobal(QCursor::pos()));
}

void CQLTJointPointView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        postShowModifyDialog();
}

void CQLTJointPointView::postShowModifyDialog()
{
    // The byte array copies the struct, so the notification does not point into this marker; a
    // receiver must read it back as a qlt_SJointInfo.
    const QByteArray descriptor(reinterpret_cast<const char*>(&_param), sizeof _param);
    platform::NotificationCenter::defaultCenter().postNotificationName(
        platform::notify::kShowModifyDialog, this, QVariantMap{{platform::notify::kStitchInfo, descriptor}});
}
