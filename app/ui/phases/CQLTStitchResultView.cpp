/*
 * Sizes the panorama's card to the zoomed preview and keeps one marker widget for each joint.
 * createJointView() refreshes the joint list from the current stitch, then rebuilds or removes the
 * markers by the model's flag. Markers take their place from the zoom at the time they are made,
 * so after a change of zoom update() alone does not move them; they have to be made again.
 */
#include "CQLTStitchResultView.h"

#include "CImageView.h"
#include "CQLTJointPointView.h"
#include "CQLTStitchJoints.h"
#include "model/CQLTImage.h"
#include "model/CQLTImageModel.h"
#include "model/CQLTStitch.h"

#include <QLabel>
#include <QMouseEvent>

#include <algorithm>

namespace {

// Shared by update() and make_new_joints(), so that the markers line up with the picture.
constexpr int kMargin = 16;
constexpr int kSmallestMarker = 4;

}  // namespace

CQLTStitchResultView::CQLTStitchResultView(QWidget* parent) : CQLTItemView(parent)
{
    // Without tracking, move events would come only while a button is held, and hovering would
    // highlight nothing.
    setMouseTracking(true);
    _textField->hide();
}

CQLTStitchResultView::~CQLTStitchResultView()
{
    deleteAllJointView();
}

void CQLTStitchResultView::update()
{
    QSizeF picture(0, 0);
    if (_qltImage) {
        const QSize size = _qltImage->getMiddleImageNS().size();
        // The zoom is a percentage: a preview of 800 by 400 at 50 becomes 400 by 200 on a card of
        // 432 by 232. Without an image the card is just its margins, 32 by 32.
        picture = QSizeF(size.width() * _zoomRate / 100.0, size.height() * _zoomRate / 100.0);
    }
    const QSize card(int(picture.width()) + 2 * kMargin, int(picture.height()) + 2 * kMargin);
    resize(card);
    _imageView->setGeometry(QRectF((card.width() - picture.width()) / 2, (card.height() - picture.height()) / 2,
                                   picture.width(), picture.height())
                                .toRect());
    // This class's update() replaces the widget's own, so the repaint has to be asked for by name.
    QWidget::update();
}

void CQLTStitchResultView::createJointView()
{
    make_joints(false);
    CQLTImageModel* model = CQLTImageModel::GetCurrent();
    if (model && model->isDisplayStitch())
        make_new_joints();
    else
        deleteAllJointView();
}

void CQLTStitchResultView::make_joints(bool)
{
    _jointsArray.clear();
    const CQLTStitch* bridge = CQLTStitch::GetCurrent();
    if (!bridge)
        return;
    const qlt_SMergedImg merged = bridge->getMergeImage();
    _horNoOfImg = merged.horNoOfImg;
    _verNoOdImg = merged.verNoOfImg;
    _stitchCnt = merged.mergeCnt;
    _jointsArray = stitchjoints::make_joints(merged);
}

void CQLTStitchResultView::make_new_joints()
{
    deleteAllJointView();
    const int z = _zoomRate;
    for (const qlt_SJointInfo& joint : _jointsArray) {
        const Rect& frame = joint.frame;
        // Multiplying before dividing keeps the whole-number result useful: 22 at zoom 50 gives
        // 11, where 22 / 100 would already be 0. A result below 4 is raised to 4 further down, so
        // a thin joint can still be seen and pointed at.
        const int h = z * (frame.bottom - frame.top) / 100;
        const int w = z * (frame.right - frame.left) / 100;
        // The card's y grows downward, so the marker's top is the joint's top.
        auto* marker = new CQLTJointPointView(this);
        marker->setGeometry(frame.left * z / 100 + kMargin, frame.top * z / 100 + kMargin,
                            std::max(w, kSmallestMarker), std::max(h, kSmallestMarker));
        marker->setParam(joint);
        // A child added to a parent that is already visible stays hidden until it is shown.
        marker->show();
        _jointsViewArray.append(marker);
    }
}

void CQLTStitchResultView::deleteAllJointView()
{
    for (CQLTJointPointView* marker : _jointsViewArray)
        marker->deleteTrackingRect();
    while (!_jointsViewArray.isEmpty()) {
        CQLTJointPointView* marker = _jointsViewArray.takeLast();
        // A click on the marker may be what rebuilt the cards: it goes once its event is done.
        marker->hide();
        marker->deleteLater();
    }
}

void CQLTStitchResultView::deleteJointTrackingRect()
{
    for (CQLTJointPointView* marker : _jointsViewArray)
        marker->deleteTrackingRect();
}

void CQLTStitchResultView::updateHilite(const QPoint& windowPoint)
{
    setFocus();
    const QPoint point = mapFrom(window(), windowPoint);
    bool found = false;
    // Walks from the newest marker, which lies on top where markers overlap. The loop goes on
    // after a hit, because the others must lose their highlight.
    for (auto it = _jointsViewArray.rbegin(); it != _jointsViewArray.rend(); ++it) {
        CQLTJointPointView* marker = *it;
        const bool hit = !found && marker->geometry().contains(point);
        found = found || hit;
        marker->setHilite(hit);
        marker->update();
    }
}

void CQLTStitchResultView::mouseMoveEvent(QMouseEvent* event)
{
    updateHilite(mapTo(window(), event->position().toPoint()));
    CQLTItemView::mouseMoveEvent(event);
}
