#include "CQLTModifyView.h"

#include "CQLTCursorView.h"
#include "CQLTModifyItemView.h"
#include "CQLTModifyTemplateView.h"
#include "common/WindowCentering.h"
#include "ui/NotificationCenter.h"
#include "ui/NotificationNames.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

QScrollArea* ScrollAreaOf(const QWidget* view)
{
    QWidget* viewport = view->parentWidget();
    return viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
}

constexpr QSize kMinimumWindowSize(800, 600);

}  // namespace

CQLTModifyView::CQLTModifyView(QWidget* parent) : QWidget(parent)
{
    _item1 = new CQLTModifyItemView(this);
    _item2 = new CQLTModifyItemView(this);
    _cursorView = new CQLTCursorView(this);
    _cursorView->setSquareVisible(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CQLTModifyView::~CQLTModifyView()
{
    showSystemPointer();
}

bool CQLTModifyView::event(QEvent* event)
{
    // The view follows the size of the part of the window that shows it.
    if (event->type() == QEvent::ParentChange) {
        if (_watched)
            _watched->removeEventFilter(this);
        _watched = parentWidget();
        if (_watched)
            _watched->installEventFilter(this);
    }
    return QWidget::event(event);
}

bool CQLTModifyView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _watched && event->type() == QEvent::Resize)
        resizeWithOldSuperviewSize();
    return QWidget::eventFilter(watched, event);
}

void CQLTModifyView::resizeWithOldSuperviewSize()
{
    relocate(false);
    relocatePoint();
    resizeView();
}

void CQLTModifyView::paintEvent(QPaintEvent* event)
{
    QPainter(this).fillRect(event->rect(), Qt::white);
}

void CQLTModifyView::resizeEvent(QResizeEvent*)
{
    // The children keep their place above the bottom edge, as frames in a y-up view do.
    for (QObject* child : children()) {
        if (auto* framed = dynamic_cast<YUpFramedView*>(child))
            framed->applyFrame();
    }
}

QPointF CQLTModifyView::pointFromWidget(const QWidget* from, const QPointF& widgetPoint) const
{
    // Through the screen, so that a pointer over a photograph or square being dragged is measured
    // against the view, which stays put, and not against the widget that moves under it.
    const QPointF p = from == this ? widgetPoint : mapFromGlobal(from->mapToGlobal(widgetPoint));
    return QPointF(p.x(), height() - p.y());
}

QSizeF CQLTModifyView::visibleSize() const
{
    // A scroll area not shown yet has not laid out its viewport: its own size tells.
    if (const QScrollArea* scroll = ScrollAreaOf(this))
        return scroll->isVisible() ? QSizeF(scroll->viewport()->size()) : QSizeF(scroll->maximumViewportSize());
    if (const QWidget* parent = parentWidget())
        return parent->size();
    return QSizeF(0, 0);
}

QRectF CQLTModifyView::visibleRect() const
{
    const QScrollArea* scroll = ScrollAreaOf(this);
    if (!scroll)
        return QRectF(0, 0, width(), height());
    const QRectF shown = QRectF(-pos(), scroll->viewport()->size()).intersected(QRectF(rect()));
    return QRectF(shown.x(), height() - shown.y() - shown.height(), shown.width(), shown.height());
}

void CQLTModifyView::setViewSize(const QSizeF& size)
{
    resize(int(std::lround(size.width())), int(std::lround(size.height())));
}

// Setting up a joint and laying it out.

void CQLTModifyView::setModifyImage(CQLTImage* photo1, CQLTImage* photo2, bool vertical)
{
    _vertical = vertical;
    _item1->setQLTImage(photo1, 1);
    _item2->setQLTImage(photo2, 2);
    for (CQLTModifyItemView* item : {_item1, _item2}) {
        item->setZoomRate(_zoomRate);
        item->updateFrame();
    }
    sizeWindowToFit();
    relocate(true);
    _item1->setUnderView(_item2);
    _item2->setUnderView(_item1);
}

void CQLTModifyView::sizeWindowToFit()
{
    QWidget* window = this->window();
    if (!window || window == this)
        return;
    // Whatever surrounds the shown part of the view stays as it is; the view's part becomes what
    // the photographs need.
    const QSizeF needed = calcViewSize();
    const QSizeF shown = visibleSize();
    QSizeF size(needed.width() - shown.width() + window->width(), needed.height() - shown.height() + window->height());
    size = size.boundedTo(QSizeF(window->maximumSize()));
    size = size.expandedTo(QSizeF(kMinimumWindowSize));
    window->resize(size.toSize());
    centerOnScreen(window);
}

QSizeF CQLTModifyView::calcViewSize() const
{
    const QRectF& a = _item1->frame();
    const QRectF& b = _item2->frame();
    const int m = squareSide(_zoomRate);
    if (!_vertical)
        return QSizeF(a.width() + b.width() + 3 * m, a.height() + 2 * m);
    return QSizeF(a.width() + 2 * m, a.height() + b.height() + 3 * m);
}

void CQLTModifyView::relocate(bool firstLayout)
{
    const QSizeF shown = visibleSize();
    const QRectF a = _item1->frame();
    const QRectF b = _item2->frame();
    const int m = squareSide(_zoomRate);
    const QSizeF needed = _vertical ? QSizeF(a.width(), a.height() + b.height() + 3 * m)
                                    : QSizeF(a.width() + b.width() + 3 * m, a.height());
    const qreal w = std::max(shown.width(), needed.width());
    const qreal h = std::max(shown.height(), needed.height());
    setViewSize(QSizeF(w, h));
    if (firstLayout) {
        if (!_vertical) {
            const qreal x1 = (w - (a.width() + b.width() + m)) / 2;
            const qreal y = (h - b.height()) / 2;
            _item1->setFrameOrigin(QPointF(x1, y));
            _item2->setFrameOrigin(QPointF(x1 + a.width() + m, y));
        } else {
            const qreal y2 = (h - (a.height() + b.height() + m)) / 2;
            _item2->setFrameOrigin(QPointF((w - b.width()) / 2, y2));
            _item1->setFrameOrigin(QPointF((w - a.width()) / 2, y2 + b.height() + m));
        }
    } else {
        const QRectF box = a.united(b);
        const QPointF shift = QPointF((w - box.width()) / 2, (h - box.height()) / 2) - box.topLeft();
        _item1->setFrameOrigin(a.topLeft() + shift);
        _item2->setFrameOrigin(b.topLeft() + shift);
    }
    update();
}

void CQLTModifyView::resizeView()
{
    resizeView_Sub(_item1);
    resizeView_Sub(_item2);
    update();
}

void CQLTModifyView::resizeView_Sub(CQLTModifyItemView* item)
{
    const QRectF p = item->frame();
    const QRectF f(0, 0, width(), height());
    qreal dx = p.x() < f.x() ? f.x() - p.x() : 0;
    qreal dy = p.y() < f.y() ? f.y() - p.y() : 0;
    if (p.right() > f.right())
        dx = f.right() - p.right();
    if (p.bottom() > f.bottom())  // QRectF's bottom is the top edge in y-up terms
        dy = f.bottom() - p.bottom();
    setViewSize(QSizeF(width() + std::trunc(std::fabs(dx)), height() + std::trunc(std::fabs(dy))));
    // Only a photograph sticking out on the left or at the bottom moves the two; one sticking out
    // at the right or top is met by the growth alone, and moving by that (negative) amount as
    // well would push the other photograph out of the view.
    const QPointF move(std::max<qreal>(dx, 0), std::max<qreal>(dy, 0));
    if (!move.isNull()) {
        _item1->setFrameOrigin(_item1->frame().topLeft() + move);
        _item2->setFrameOrigin(_item2->frame().topLeft() + move);
    }
}

void CQLTModifyView::setZoomRate(int zoomRate)
{
    if (zoomRate <= 0 || _zoomRate <= 0)
        return;
    const double k = double(zoomRate) / _zoomRate;
    _zoomRate = zoomRate;
    const QPointF centre(width() / 2.0, height() / 2.0);
    const QPointF relA = _item1->frame().topLeft() - centre;
    const QPointF relB = _item2->frame().topLeft() - centre;
    for (CQLTModifyItemView* item : {_item1, _item2}) {
        item->setZoomRate(zoomRate);
        item->updateFrame();
    }
    _item1->setFrameOrigin(relA * k + centre);
    _item2->setFrameOrigin(relB * k + centre);
    relocate(false);
    resizeView();
    relocatePoint();
    if (QScrollArea* scroll = ScrollAreaOf(this)) {
        const QSize shown = scroll->viewport()->size();
        scroll->horizontalScrollBar()->setValue((width() - shown.width()) / 2);
        scroll->verticalScrollBar()->setValue((height() - shown.height()) / 2);
    }
    update();
}

void CQLTModifyView::updateView()
{
    _item1->raise();
    _item2->raise();
    _cursorView->raise();
    relocate(true);
    _item1->setTargetView(true);
    _item2->setTargetView(true);
    _item1->QWidget::update();
    _item2->QWidget::update();
    update();
}

void CQLTModifyView::adjustViewPosition(const qlt_STwoPoints& placement)
{
    // The placement is the sum of the record's two points, whichever of them carries it.
    const QPointF a = _item1->frame().topLeft();
    _item2->setFrameOrigin(QPointF(a.x() + placement.x1 + placement.x2, a.y() - (placement.y1 + placement.y2)));
    sizeWindowToFit();
    relocate(false);
}

// What the dialog asks.

QList<qlt_STwoPoints> CQLTModifyView::modifyView_GetParam(int jointKind) const
{
    QList<qlt_STwoPoints> records;
    if (jointKind == 1 || jointKind == 3) {
        const QRectF& a = _item1->frame();
        const QRectF& b = _item2->frame();
        const float scale = 100.0f / float(_zoomRate);
        // One corresponding pair: photograph 2's corner (0, 0) and where it lies in photograph 1,
        // dx to the right and dy down (the bottom edges' difference). The engine reads a single
        // pair as the placement its two points differ by; written the other way round, as
        // (0, 0) and (dx, dy), it would place photograph 2 on the opposite side.
        records.push_back({float(b.x() - a.x()) * scale, float(a.y() - b.y()) * scale, 0, 0});
    } else if (jointKind == 2) {
        get_templt_points(records);
    }
    return records;
}

void CQLTModifyView::get_templt_points(QList<qlt_STwoPoints>& out) const
{
    const float h1 = float(_item1->itemImage().height());
    const float h2 = float(_item2->itemImage().height());
    for (const qlt_SModifyPoint& pair : _pointArray)
        out.push_back({pair.x1, h1 - pair.y1, pair.x2, h2 - pair.y2});
}

bool CQLTModifyView::isPointFocus() const
{
    return std::any_of(_pointArray.begin(), _pointArray.end(), [](const qlt_SModifyPoint& pair) {
        return (pair.first && pair.first->isFocus()) || (pair.second && pair.second->isFocus());
    });
}

bool CQLTModifyView::canModify(bool imageMode) const
{
    if (imageMode)
        return _item1->frame().intersects(_item2->frame());
    return _pointArray.size() >= 2;
}

// The pointer square and the system pointer.

void CQLTModifyView::showCursorView(const QPointF& point)
{
    const int m = squareSide(_zoomRate);
    const int half = halfSquareSide(_zoomRate);
    _cursorView->setFrame(QRectF(point.x() - half, point.y() - half, m, m));
    if (!_cursorView->isSquareVisible())
        hideSystemPointer();
    _cursorView->setSquareVisible(true);
}

void CQLTModifyView::hideCursorView()
{
    _cursorView->setSquareVisible(false);
    showSystemPointer();
    setPointerShape(Qt::OpenHandCursor);
}

void CQLTModifyView::setPointerShape(Qt::CursorShape shape)
{
    _pointerShape = shape;
    applyPointer();
}

void CQLTModifyView::hideSystemPointer()
{
    _pointerHidden = true;
    applyPointer();
}

void CQLTModifyView::showSystemPointer()
{
    _pointerHidden = false;
    applyPointer();
}

void CQLTModifyView::applyPointer()
{
    // The photographs and squares set no pointer of their own, so the view's shows over them.
    setCursor(_pointerHidden ? Qt::BlankCursor : _pointerShape);
}

// A press on the background reaches a photograph only through its frame; any other press leaves
// the drag and release that follow without a receiver.

void CQLTModifyView::mousePressEvent(QMouseEvent* event)
{
    const QPointF pointer = pointFromWidget(this, event->position());
    _targetView = nullptr;
    for (CQLTModifyItemView* item : {_item1, _item2}) {
        if (item->frame().contains(pointer)) {
            _targetView = item;
            break;
        }
    }
    if (_targetView && event->button() == Qt::LeftButton)
        routeToTarget(event);
}

void CQLTModifyView::mouseMoveEvent(QMouseEvent* event)
{
    if (_targetView && (event->buttons() & Qt::LeftButton))
        routeToTarget(event);
}

void CQLTModifyView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!_targetView)
        return;
    routeToTarget(event);
    _targetView = nullptr;
}

void CQLTModifyView::routeToTarget(QMouseEvent* event)
{
    QMouseEvent routed(event->type(), _targetView->mapFrom(this, event->position()), event->globalPosition(),
                       event->button(), event->buttons(), event->modifiers());
    switch (event->type()) {
    case QEvent::MouseButtonPress: _targetView->mousePressEvent(&routed); break;
    case QEvent::MouseMove: _targetView->mouseMoveEvent(&routed); break;
    case QEvent::MouseButtonRelease: _targetView->mouseReleaseEvent(&routed); break;
    default: break;
    }
}

void CQLTModifyView::postCanModify()
{
    platform::NotificationCenter::defaultCenter().postNotificationName(platform::notify::kCheckCanModify, this);
}
