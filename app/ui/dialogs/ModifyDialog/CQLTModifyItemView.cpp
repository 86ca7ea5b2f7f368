#include "CQLTModifyItemView.h"

#include "CQLTModifyTemplateView.h"
#include "CQLTModifyView.h"
#include "model/CQLTImage.h"
#include "model/CQLTImageModel.h"
#include "ui/NotificationCenter.h"
#include "ui/NotificationNames.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTransform>

namespace {

// The picture turned counter-clockwise by the angle and moved back into the positive quadrant,
// as the photographs are turned everywhere else; Qt turns clockwise for positive angles on its
// y-down raster, hence the sign.
QImage TurnedPicture(const QImage& picture, float angle)
{
    return picture.transformed(QTransform().rotate(-angle), Qt::SmoothTransformation);
}

}  // namespace

CQLTModifyItemView::CQLTModifyItemView(CQLTModifyView* parent) : YUpFramedView(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Point mode follows the pointer over the photograph.
    setMouseTracking(true);
}

void CQLTModifyItemView::setQLTImage(CQLTImage* photo, int id)
{
    _qltImage = photo;
    _id = id;
    _middleImage = photo ? photo->getMiddleImageNS() : QImage();
    _rotateAngle = photo ? photo->getRotateAngle() : 0;
    _rotateImage = _rotateAngle != 0 ? TurnedPicture(_middleImage, _rotateAngle) : QImage();
}

const QImage& CQLTModifyItemView::itemImage() const
{
    return _rotateAngle != 0 ? _rotateImage : _middleImage;
}

void CQLTModifyItemView::updateFrame()
{
    const QSizeF shown = itemImage().size();
    setFrameSize(shown * _zoomRate / 100.0);
}

QImage CQLTModifyItemView::createModificationImage(const QPointF& point) const
{
    const QImage& shown = itemImage();
    QImage patch(30, 30, QImage::Format_ARGB32_Premultiplied);
    patch.fill(Qt::transparent);
    // The point counts from the picture's lower-left corner; the raster's rows from its top.
    const double x = point.x() * 100 / _zoomRate;
    const double top = shown.height() - point.y() * 100 / _zoomRate - 30;
    QPainter painter(&patch);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(0, 0, 30, 30), shown, QRectF(x, top, 30, 30));
    return patch;
}

CQLTModifyView* CQLTModifyItemView::modifyView() const
{
    return static_cast<CQLTModifyView*>(parentWidget());
}

bool CQLTModifyItemView::isPointMode() const
{
    const CQLTImageModel* model = CQLTImageModel::GetCurrent();
    return model && model->modifyMode() != 0;
}

QPointF CQLTModifyItemView::pointerOf(const QMouseEvent* event) const
{
    return modifyView()->pointFromWidget(this, event->position());
}

void CQLTModifyItemView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, _zoomRate < 100);
    painter.drawImage(QRectF(rect()), itemImage());
    if (!_targetFlag || !_underView)
        return;
    // The other photograph, half transparent at its own place, so the overlap shows both.
    const QRectF other = _underView->geometry().translated(-pos());
    painter.setOpacity(0.5);
    painter.drawImage(other, _underView->itemImage());
}

// Image mode: drag a photograph over the other one.

void CQLTModifyItemView::mouseDown_Auto(const QPointF& pointer)
{
    if (!_targetFlag)
        return;
    CQLTModifyView* view = modifyView();
    view->setPointerShape(Qt::ClosedHandCursor);
    raise();
    _targetFlag = true;
    if (_underView)
        _underView->setTargetView(false);
    _startPoint = pointer;
    _startRect = frame();
}

void CQLTModifyItemView::mouseDragged_Auto(const QPointF& pointer)
{
    if (!_targetFlag)
        return;
    setFrameOrigin(_startRect.topLeft() + (pointer - _startPoint));
    modifyView()->QWidget::update();
    if (_underView)
        _underView->QWidget::update();
    QWidget::update();
}

void CQLTModifyItemView::mouseUp_Auto()
{
    CQLTModifyView* view = modifyView();
    if (_targetFlag) {
        view->setPointerShape(Qt::OpenHandCursor);
        // Dragged out of sight: back to where the drag started.
        if (!view->visibleRect().intersects(frame())) {
            setFrame(_startRect);
            view->QWidget::update();
        }
        view->resizeView();
    }
    platform::NotificationCenter::defaultCenter().postNotificationName(platform::notify::kCheckCanModify, this);
}

// Point mode: drag a pair of squares out from one photograph onto the other.

void CQLTModifyItemView::mouseDown_Manual(const QPointF& pointer)
{
    _startPoint = pointer;
    // The press follows the last move on a desktop; a press that came without one (a touch, a
    // synthetic event) still takes its patch from where it pressed.
    _currentPoint = toLocal(pointer);
    _manualStatus = kPressed;
}

void CQLTModifyItemView::createPairSquares()
{
    CQLTModifyView* view = modifyView();
    const int otherId = _id == 1 ? 2 : 1;
    const int z = view->zoomRate();
    _startPointView = new CQLTModifyTemplateView;
    _startPointView->setParam(view, this, _startPoint, true, _id, z);
    _startPointView->setFraction(0.5f);
    _startPointView->setZoomRate(z);
    _draggingView = new CQLTModifyTemplateView;
    _draggingView->setParam(view, this, _startPoint, true, otherId, z);
    _draggingView->setFraction(1.0f);
    _draggingView->setZoomRate(z);
    _draggingView->setDragging(true);
    _startPointView->setPartnerView(_draggingView);
    _draggingView->setPartnerView(_startPointView);
}

void CQLTModifyItemView::mouseDragged_Manual(const QPointF& pointer)
{
    CQLTModifyView* view = modifyView();
    if (_manualStatus == kPressed) {
        createPairSquares();
        // From the press, where the squares were made, so that the dragged one stays centred
        // under the pointer instead of trailing it by the first step of the drag.
        _draggingStartPoint = _startPoint;
        _draggingStartRect = _draggingView->frame();
        _manualStatus = kDraggingPair;
    } else if (_manualStatus == kDraggingPair && _draggingView && _underView) {
        _draggingView->setFrameOrigin(_draggingStartRect.topLeft() + (pointer - _draggingStartPoint));
        const QPointF half(_draggingView->frame().width() / 2, _draggingView->frame().height() / 2);
        const QPointF corner = _underView->toLocal(pointer) - half;
        _startPointView->setPointImage(_underView->createModificationImage(corner));
        const bool overOther = _underView->frame().contains(_underView->frame().topLeft() + corner);
        _draggingView->setFraction(overOther ? 0.5f : 1.0f);
        _draggingView->setPointImage(createModificationImage(_currentPoint - half));
    }
    view->hideCursorView();
    view->hideSystemPointer();
    view->QWidget::update();
}

void CQLTModifyItemView::mouseUp_Manual(const QPointF& pointer)
{
    CQLTModifyView* view = modifyView();
    if (_manualStatus == kDraggingPair && _startPointView && _draggingView) {
        _currentPoint = toLocal(pointer);
        if (_underView && _underView->frame().contains(pointer)) {
            view->registModifyPoint(_id, _startPointView, _draggingView);
            _startPointView->setFocused(false);
            _draggingView->setFocused(false);
            _draggingView->setDragging(false);
        } else {
            delete _startPointView;
            delete _draggingView;
        }
        _startPointView = nullptr;
        _draggingView = nullptr;
        view->hideCursorView();
        view->showCursorView(pointer);
        QWidget::update();
    }
    _manualStatus = kReady;
}

void CQLTModifyItemView::mouseMoved(const QPointF& pointer)
{
    if (_manualStatus != kReady)
        return;
    CQLTModifyView* view = modifyView();
    _currentPoint = toLocal(pointer);
    if (view->isPointFocus())
        view->hideCursorView();
    else
        view->showCursorView(pointer);
    view->QWidget::update();
}

// Events: the model's mode decides which half a gesture goes to.

void CQLTModifyItemView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (isPointMode())
        mouseDown_Manual(pointerOf(event));
    else
        mouseDown_Auto(pointerOf(event));
}

void CQLTModifyItemView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        if (!isPointMode())
            return;
        // The mode may have changed while the pointer was already over the photograph.
        if (_manualStatus == kOutside)
            _manualStatus = kReady;
        mouseMoved(pointerOf(event));
        return;
    }
    if (isPointMode())
        mouseDragged_Manual(pointerOf(event));
    else
        mouseDragged_Auto(pointerOf(event));
}

void CQLTModifyItemView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (isPointMode())
        mouseUp_Manual(pointerOf(event));
    else
        mouseUp_Auto();
}

void CQLTModifyItemView::enterEvent(QEnterEvent*)
{
    if (isPointMode()) {
        if (_manualStatus != kDraggingPair)
            _manualStatus = kReady;
    } else if (_targetFlag) {
        modifyView()->setPointerShape(Qt::OpenHandCursor);
    }
}

void CQLTModifyItemView::leaveEvent(QEvent*)
{
    CQLTModifyView* view = modifyView();
    if (isPointMode()) {
        if (_manualStatus == kReady) {
            view->QWidget::update();
            _manualStatus = kOutside;
        }
        view->hideCursorView();
    } else if (_targetFlag) {
        view->setPointerShape(Qt::ArrowCursor);
    }
}
