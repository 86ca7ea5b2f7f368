/*
 * Lays a crop frame with eight handles over the picture of the save page and turns mouse drags
 * into the crop rectangle of the current CQLTStitch. setupCropView must run first: it takes the
 * picture's frame and zoom from the parent and places the frame from the engine's rectangle. A
 * press records the starting state, each drag step moves or resizes the frame, and the result goes
 * back to the engine in middle-picture pixels. Positions are held with y pointing up and flipped
 * for Qt when widgets are placed. The frame is larger than the crop line by kMargin on every side.
 */
#include "CQLTCropGroupView.h"

#include "CQLTCropView.h"
#include "CQLTSaveItemView.h"
#include "common/YUpGeometry.h"
#include "model/CQLTImageModel.h"
#include "model/CQLTStitch.h"
#include "ui/NotificationCenter.h"
#include "ui/NotificationNames.h"
#include "ui/Pictures.h"

#include <QMouseEvent>

namespace {

// The crop rectangle must stay this large in full-resolution pixels.
constexpr int kMinimumOriginal = 100;

// Counts from 1, because a tag of 0 means that no tracking rectangle is set.
int NextTrackingTag()
{
    static int tag = 0;
    return ++tag;
}

// The right and top edges are left out, unlike in QRectF::contains: a rectangle from 0 with width
// 8 holds 0 and 7.9 but not 8.
bool Contains(const QRectF& r, const QPointF& p)
{
    return p.x() >= r.x() && p.x() < r.x() + r.width() && p.y() >= r.y() && p.y() < r.y() + r.height();
}

// The hot spot is at (8, 8) of the picture; a missing picture gives the system shape instead.
QCursor PictureCursor(const char* name, Qt::CursorShape fallback)
{
    const QImage picture = platform::ImageNamed(name);
    if (picture.isNull())
        return QCursor(fallback);
    return QCursor(QPixmap::fromImage(picture), 8, 8);
}

}  // namespace

CQLTCropGroupView::CQLTCropGroupView(QWidget* parent) : QWidget(parent)
{
    _cropView = new CQLTCropView(this);
    // In the order TopLeft, TopCenter, TopRight, MiddleLeft, MiddleRight, BottomLeft, BottomCenter,
    // BottomRight, the handle numbers less one.
    for (auto& handle : m_handles)
        handle = new CQLTCropHandleView(this);
}

CQLTCropGroupView::~CQLTCropGroupView()
{
    deleteTrackingRect();
}

// Each of the two cursors is made on first use and then kept, so the picture is not loaded again
// on every mouse move.
const QCursor& CQLTCropGroupView::diagonalCursor(bool leftUp)
{
    std::optional<QCursor>& cursor = leftUp ? _cursor1 : _cursor2;
    if (!cursor)
        cursor = leftUp ? PictureCursor("LeftUp RightDown", Qt::SizeFDiagCursor)
                        : PictureCursor("LeftDown RightUp", Qt::SizeBDiagCursor);
    return *cursor;
}

// Without an item view the zoom counts as 100, so sizes stay unscaled and the divisions by zoom
// have a usable divisor.
int CQLTCropGroupView::zoom() const
{
    return _itemView ? _itemView->zoomRate() : 100;
}

QSizeF CQLTCropGroupView::middleSize() const
{
    return _itemView ? _itemView->middlePictureSize() : QSizeF();
}

// The picture's frame is copied here, so after the item view is laid out anew this must be called
// again. With a parent of another class the frame is empty.
void CQLTCropGroupView::setupCropView()
{
    _itemView = dynamic_cast<CQLTSaveItemView*>(parentWidget());
    _imageFrame = _itemView ? _itemView->imageViewFrame() : QRectF();
    setCropRect();
}

// Goes from the engine's rectangle to the screen, the reverse of currentMiddleRect. Middle
// rectangles count y downwards, so the lower edge gives the frame's y: with a picture 400 high,
// top 100, bottom 300 and zoom 50, the crop line starts 50 * (400 - 300) / 100 = 50 above the
// picture's lower edge and is 100 high.
void CQLTCropGroupView::setCropRect()
{
    CQLTStitch* stitch = CQLTStitch::GetCurrent();
    const QSizeF picture = middleSize();
    const qreal mw = picture.width(), mh = picture.height(), z = zoom();
    // The whole picture is the fallback. It stays when there is no engine, when the original
    // rectangle is under the minimum on either side, or when its converted form is empty.
    tagRECT mid{0, 0, int(mw), int(mh)};
    if (stitch) {
        const tagRECT org = stitch->getOrgCropRect();
        const bool tooSmall = org.right - org.left < kMinimumOriginal || org.bottom - org.top < kMinimumOriginal;
        tagRECT converted{};
        stitch->original_to_middle_rect(org, converted);
        if (!tooSmall && converted.right > converted.left && converted.bottom > converted.top)
            mid = converted;
    }
    const qreal cw = z * (mid.right - mid.left) / 100, ch = z * (mid.bottom - mid.top) / 100;
    QRectF frame(z * mid.left / 100 + _imageFrame.x() - kMargin, z * (mh - mid.bottom) / 100 + _imageFrame.y() - kMargin,
                 cw + 2 * kMargin, ch + 2 * kMargin);
    m_lineFrame = QRectF(kMargin, kMargin, cw, ch);

    const qreal p = CQLTCropView::pensize(), b = int(p / 2), cw2 = cw - p, ch2 = ch - p;
    auto at = [](qreal x, qreal y) { return QRectF(x, y, CQLTCropHandleView::kSide, CQLTCropHandleView::kSide); };
    m_handleFrames[kBottomLeft - 1] = at(b, b);
    m_handleFrames[kMiddleLeft - 1] = at(b, b + ch2 / 2);
    m_handleFrames[kTopLeft - 1] = at(b, b + ch2);
    m_handleFrames[kBottomRight - 1] = at(cw2 + b, b);
    m_handleFrames[kMiddleRight - 1] = at(cw2 + b, b + ch2 / 2);
    m_handleFrames[kTopRight - 1] = at(cw2 + b, b + ch2);
    m_handleFrames[kBottomCenter - 1] = at(b + cw2 / 2, b);
    m_handleFrames[kTopCenter - 1] = at(b + cw2 / 2, b + ch2);

    // The inner rectangle stays on the picture; the left and bottom corrections win.
    const QRectF& image = _imageFrame;
    // Corrections here shift the frame and keep its size, whereas setCropFrame shortens it at the
    // right and top.
    const qreal innerRight = frame.x() + frame.width() - kMargin, innerTop = frame.y() + frame.height() - kMargin;
    if (innerRight > image.x() + image.width())
        frame.moveLeft(frame.x() - (innerRight - (image.x() + image.width())));
    if (innerTop > image.y() + image.height())
        frame.moveTop(frame.y() - (innerTop - (image.y() + image.height())));
    if (frame.x() + kMargin < image.x())
        frame.moveLeft(image.x() - kMargin);
    if (frame.y() + kMargin < image.y())
        frame.moveTop(image.y() - kMargin);
    setFrameYUp(frame);
}

// Takes a proposed outer frame, margins included, and rebuilds the line and the handles for its
// new size. The move branch of mouseDragged does not need this, since its size stays the same.
void CQLTCropGroupView::setCropFrame(const QRectF& proposed)
{
    qreal x = proposed.x(), y = proposed.y(), w = proposed.width(), h = proposed.height();
    const QRectF& image = _imageFrame;
    if (x + kMargin < image.x())
        x = image.x() - kMargin;
    if (y + kMargin < image.y())
        y = image.y() - kMargin;
    // Comes after x and y are settled, because the width and height left over are reckoned from
    // them.
    if (x + w - kMargin > image.x() + image.width())
        w = image.x() + image.width() - x + kMargin;
    if (y + h - kMargin > image.y() + image.height())
        h = image.y() + image.height() - y + kMargin;
    m_lineFrame = QRectF(kMargin, kMargin, w - 2 * kMargin, h - 2 * kMargin);
    const qreal w2 = w - 2 * kMargin, h2 = h - 2 * kMargin;
    auto at = [](qreal hx, qreal hy) { return QRectF(hx, hy, CQLTCropHandleView::kSide, CQLTCropHandleView::kSide); };
    m_handleFrames[kBottomLeft - 1] = at(0, 0);
    m_handleFrames[kMiddleLeft - 1] = at(0, h2 / 2);
    m_handleFrames[kTopLeft - 1] = at(0, h2);
    m_handleFrames[kBottomRight - 1] = at(w2, 0);
    m_handleFrames[kMiddleRight - 1] = at(w2, h2 / 2);
    m_handleFrames[kTopRight - 1] = at(w2, h2);
    m_handleFrames[kBottomCenter - 1] = at(w2 / 2, 0);
    m_handleFrames[kTopCenter - 1] = at(w2 / 2, h2);
    setFrameYUp(QRectF(x, y, w, h));
}

void CQLTCropGroupView::setFrameYUp(const QRectF& frame)
{
    // m_frame keeps the fractions that the widget's whole-pixel geometry loses, so later moves and
    // the conversion to picture pixels start from it. It must also be set before placeSubviews,
    // which flips the children by its height.
    m_frame = frame;
    const qreal parentHeight = parentWidget() ? parentWidget()->height() : frame.height();
    setGeometry(ToWidgetRect(frame, parentHeight));
    placeSubviews();
}

void CQLTCropGroupView::placeSubviews()
{
    _cropView->setGeometry(ToWidgetRect(m_lineFrame, m_frame.height()));
    for (size_t i = 0; i < m_handles.size(); ++i)
        m_handles[i]->setGeometry(ToWidgetRect(m_handleFrames[i], m_frame.height()));
    update();
}

tagRECT CQLTCropGroupView::currentMiddleRect() const
{
    const qreal z = zoom();
    const qreal px = m_frame.x() + m_lineFrame.x() - _imageFrame.x();
    const qreal py = m_frame.y() + m_lineFrame.y() - _imageFrame.y();
    const qreal cw = m_lineFrame.width(), ch = m_lineFrame.height(), ih = _imageFrame.height();
    tagRECT rect;
    rect.left = int(px * 100 / z);
    rect.top = int(ih * 100 / z - (py * 100 / z + ch * 100 / z));
    // Bottom and right are built on the already truncated top and left, so the size does not
    // depend on the fraction lost there.
    rect.bottom = int(rect.top + ch * 100 / z);
    rect.right = int(rect.left + cw * 100 / z);
    return rect;
}

// Takes and returns an outer size, margins included. Without an engine there is no scale to the
// original, and the size passes unchanged.
QSizeF CQLTCropGroupView::checkMinSize(const QSizeF& size) const
{
    CQLTStitch* stitch = CQLTStitch::GetCurrent();
    if (!stitch)
        return size;
    const int z = zoom();
    // The minimum, turned from original into middle pixels. If it comes to 40 at zoom 50, the line
    // must be at least 20 wide on screen, and a smaller width becomes 20 plus both margins.
    const int m = stitch->org_to_mid(kMinimumOriginal);
    qreal w = size.width(), h = size.height();
    if ((w - 2 * kMargin) * 100 / z < m)
        w = m * z / 100 + 2 * kMargin;
    if ((h - 2 * kMargin) * 100 / z < m)
        h = m * z / 100 + 2 * kMargin;
    if (stitch->mid_to_org(int(w * 100 / z)) > kMinimumOriginal)
        w -= 1;
    if (stitch->mid_to_org(int(h * 100 / z)) > kMinimumOriginal)
        h -= 1;
    return QSizeF(w, h);
}

// Works from the frame at the time of the press and the whole distance since then, not from the
// last step, so limits met on the way do not add up. With y upwards, dragging TopLeft by (-10, 5)
// makes the frame 10 wider and 5 higher and moves its left edge by -10.
void CQLTCropGroupView::resizeCropView(int handle, qreal dx, qreal dy)
{
    const qreal x = _lastCropRect.x(), y = _lastCropRect.y(), w = _lastCropRect.width(), h = _lastCropRect.height();
    struct Rule {
        qreal widthBy, heightBy;  // the proposed size is (w + widthBy dx, h + heightBy dy)
        bool movesLeft, movesBottom;
    };
    // Indexed by handle number less one, so the rows must stay in the order of the handle numbers.
    static constexpr Rule kRules[] = {
        {-1, +1, true, false},   // TopLeft
        {0, +1, false, false},   // TopCenter
        {+1, +1, false, false},  // TopRight
        {-1, 0, true, false},    // MiddleLeft
        {+1, 0, false, false},   // MiddleRight
        {-1, -1, true, true},    // BottomLeft
        {0, -1, false, true},    // BottomCenter
        {+1, -1, false, true},   // BottomRight
    };
    // Keeps the table index in range; any other number, kNone included, leaves the frame as it is.
    if (handle < kTopLeft || handle > kBottomRight)
        return;
    const Rule& rule = kRules[handle - 1];
    const QSizeF proposed(w + rule.widthBy * dx, h + rule.heightBy * dy);
    const QSizeF size = checkMinSize(proposed);
    // A moving edge goes only as far as keeps the opposite edge where it was.
    const qreal nx = rule.movesLeft ? x + dx - (size.width() - proposed.width()) : x;
    // Takes back what the minimum size added. With y 50, height 100 and dy 90 the proposal is 10
    // high; if checkMinSize makes it 30, y becomes 140 - 20 = 120 and the top stays at 150.
    const qreal ny = rule.movesBottom ? y + dy - (size.height() - proposed.height()) : y;
    setCropFrame(QRectF(nx, ny, size.width(), size.height()));
}

// The loop does not stop at the first hit: where handles overlap on a small frame, the highest
// number wins.
int CQLTCropGroupView::pointOnHandle(const QPointF& point) const
{
    int hit = kNone;
    for (int handle = kTopLeft; handle <= kBottomRight; ++handle)
        if (Contains(m_handleFrames[size_t(handle - 1)], point))
            hit = handle;
    return hit;
}

// The bands are as wide as the pen and lie inside the line frame: with x 8, width 100 and a pen of
// 4, they cover 8 to 12 and 104 to 108.
bool CQLTCropGroupView::isOnline(const QPointF& point) const
{
    const qreal x = m_lineFrame.x(), y = m_lineFrame.y(), w = m_lineFrame.width(), h = m_lineFrame.height();
    const qreal p = CQLTCropView::pensize(), px = point.x(), py = point.y();
    return (x <= px && px <= x + p) || (x + w - p <= px && px <= x + w) || (y <= py && py <= y + p) ||
           (y + h - p <= py && py <= y + h);
}

// Keeps the present tag while the visible part is at the same place in the window; otherwise it
// takes a new one. A nonzero tag is what lets enterEvent and leaveEvent act.
void CQLTCropGroupView::setupTrackingRect()
{
    const QRect visible = visibleRegion().boundingRect();
    const QRectF inWindow(window() ? mapTo(window(), visible.topLeft()) : visible.topLeft(), visible.size());
    if (_trackingTag && inWindow == _lastTrackingRect)
        return;
    _trackingTag = NextTrackingTag();
    _lastTrackingRect = inWindow;
}

// With the tag at 0, entering and leaving are ignored; without mouse tracking Qt reports moves
// only while a button is held.
void CQLTCropGroupView::deleteTrackingRect()
{
    _trackingTag = 0;
    _lastTrackingRect = QRectF();
    setMouseTracking(false);
}

// Tracking is set up only in phase 2, but the cursor is chosen in any phase. Outside a drag it
// falls back to the arrow until the next move picks another.
void CQLTCropGroupView::resetCursorRects()
{
    const CQLTImageModel* model = CQLTImageModel::GetCurrent();
    if (model && model->getPhase() == 2)
        setupTrackingRect();
    if (_dragID == kResizing && _currentCursor)
        setCursor(*_currentCursor);
    else if (_dragID == kMoving)
        setCursor(Qt::ClosedHandCursor);
    else
        setCursor(Qt::ArrowCursor);
}

// Mouse tracking makes Qt deliver moves without a pressed button, which mouseMoved needs to show
// the right cursor.
void CQLTCropGroupView::mouseEntered()
{
    setMouseTracking(true);
    setFocus(Qt::MouseFocusReason);
}

void CQLTCropGroupView::mouseExited()
{
    setMouseTracking(false);
    // Makes mouseMoved drop the next move it gets, once.
    _exitFlag = true;
}

// Handles are tested before the line they sit on. The handle's cursor is stored so that a resize
// can keep showing it; away from the handles it is cleared.
void CQLTCropGroupView::mouseMoved(const QPointF& point)
{
    if (_exitFlag) {
        _exitFlag = false;
        return;
    }
    switch (pointOnHandle(point)) {
    case kTopCenter:
    case kBottomCenter: _currentCursor = QCursor(Qt::SizeVerCursor); break;
    case kMiddleLeft:
    case kMiddleRight: _currentCursor = QCursor(Qt::SizeHorCursor); break;
    case kTopLeft:
    case kBottomRight: _currentCursor = diagonalCursor(true); break;
    case kTopRight:
    case kBottomLeft: _currentCursor = diagonalCursor(false); break;
    default:
        _currentCursor.reset();
        setCursor(isOnline(point) ? Qt::OpenHandCursor : Qt::ArrowCursor);
        return;
    }
    setCursor(*_currentCursor);
}

// Decides what the drag will do: a handle resizes, the line moves, and anywhere else the drag is
// ignored. The handle is asked first, since it lies over the line.
void CQLTCropGroupView::mouseDown(const QPointF& point, const QPointF& windowPoint)
{
    _dragID = kNoDrag;
    const int handle = pointOnHandle(point);
    if (handle != kNone) {
        _handlePos = handle;
        _dragID = kResizing;
        if (_currentCursor)
            setCursor(*_currentCursor);
    } else if (isOnline(point)) {
        setCursor(Qt::ClosedHandCursor);
        _dragID = kMoving;
    }
    // Two starting points are kept: the one in the view's own coordinates serves moving, the other
    // serves resizing.
    _startPoint = point;
    _startWindowPoint = windowPoint;
    _lastCropRect = m_frame;
}

void CQLTCropGroupView::mouseDragged(const QPointF& point, const QPointF& windowPoint)
{
    if (_dragID == kNoDrag)
        return;
    if (_dragID == kMoving) {
        setCursor(Qt::ClosedHandCursor);
        // The view travels with the pointer, so its own coordinates give just the step since the
        // last move. Grabbed at 30 with the frame at 100, a pointer at 35 moves the frame to 105,
        // where the pointer is at 30 again.
        qreal x = m_frame.x() + point.x() - _startPoint.x(), y = m_frame.y() + point.y() - _startPoint.y();
        const qreal gw = m_frame.width(), gh = m_frame.height();
        const QRectF& image = _imageFrame;
        // The limits shift the frame and leave its size alone, so a move never changes how much is
        // cropped.
        if (x + kMargin < image.x())
            x = image.x() - kMargin;
        if (y + kMargin < image.y())
            y = image.y() - kMargin;
        if (x + gw - kMargin > image.x() + image.width())
            x = image.x() + image.width() - gw + kMargin;
        if (y + gh - kMargin > image.y() + image.height())
            y = image.y() + image.height() - gh + kMargin;
        setFrameYUp(QRectF(x, y, gw, gh));
    } else {
        if (_currentCursor)
            setCursor(*_currentCursor);
        // Resizing can move the view's own origin, so the distance is measured in coordinates that
        // do not move with it.
        resizeCropView(_handlePos, windowPoint.x() - _startWindowPoint.x(), windowPoint.y() - _startWindowPoint.y());
    }
    // The engine gets the new rectangle before the notification goes out, so a listener that asks
    // it sees the current crop.
    if (CQLTStitch* stitch = CQLTStitch::GetCurrent())
        stitch->setMiddleCropRect(currentMiddleRect());
    if (_itemView)
        _itemView->QWidget::update();  // redrawn, not laid out again
    platform::NotificationCenter::defaultCenter().postNotificationName(platform::notify::kUpdateStatus, this);
}

// The drag state is cleared first, so that resetCursorRects does not choose a drag cursor.
void CQLTCropGroupView::mouseUp()
{
    _dragID = kNoDrag;
    resetCursorRects();
}

// Turns Qt's downward y into the upward y of the handle frames: in a view 100 high, 30 becomes 70.
QPointF CQLTCropGroupView::ownPoint(const QPointF& widgetPoint) const
{
    return QPointF(widgetPoint.x(), height() - widgetPoint.y());
}

// These are screen coordinates with y negated. The origin does not matter, because mouseDragged
// uses only differences between two such points.
QPointF CQLTCropGroupView::windowPointYUp(const QPointF& globalPoint) const
{
    return QPointF(globalPoint.x(), -globalPoint.y());
}

void CQLTCropGroupView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    mouseDown(ownPoint(event->position()), windowPointYUp(event->globalPosition()));
}

void CQLTCropGroupView::mouseMoveEvent(QMouseEvent* event)
{
    // A held left button means a drag, though mouseDragged still ignores it if the press hit
    // neither handle nor line.
    if (event->buttons() & Qt::LeftButton)
        mouseDragged(ownPoint(event->position()), windowPointYUp(event->globalPosition()));
    else
        mouseMoved(ownPoint(event->position()));
}

void CQLTCropGroupView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        mouseUp();
}

void CQLTCropGroupView::enterEvent(QEnterEvent*)
{
    if (_trackingTag)
        mouseEntered();
}

void CQLTCropGroupView::leaveEvent(QEvent*)
{
    if (_trackingTag)
        mouseExited();
}

void CQLTCropGroupView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Showing the view is when its visible region becomes known, so the tracking rectangle is set
    // up here.
    resetCursorRects();
}
