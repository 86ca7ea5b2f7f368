/*
 * Draws one photo's card with its selection frame and turns mouse input into selection changes and
 * drags. A press changes the selection at once; a move that goes far enough posts the start of a
 * drag with the press point, and draggingItem() takes that point back out of the notification to
 * run the drag. Painting in phase 0 also registers the card for hover tracking, and enter and
 * leave events count only while it is registered. A card whose parent is not the grid skips the
 * grid's cursor and repaint calls.
 */
#include "CQLTSelectItemView.h"

#include "CImageView.h"
#include "CImgViewSelectPos.h"
#include "model/CQLTImage.h"
#include "model/CQLTImageModel.h"
#include "ui/NotificationCenter.h"
#include "ui/NotificationNames.h"
#include "ui/StringsTable.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The counter is raised before use, so the first tag is 1 and 0 stays free to mean "not
// registered".
int sNextTrackingTag = 0;

CQLTSelectItemView::DragRunner& Runner()
{
    static CQLTSelectItemView::DragRunner runner;
    return runner;
}

CImgViewSelectPos* Grid(const QWidget* card)
{
    return dynamic_cast<CImgViewSelectPos*>(card->parentWidget());
}

// Without a model the phase reads as 0, so paintEvent() then registers the card as it does in the
// arrange phase.
int CurrentPhase()
{
    const CQLTImageModel* model = CQLTImageModel::GetCurrent();
    return model ? model->getPhase() : 0;
}

}  // namespace

CQLTSelectItemView::CQLTSelectItemView(QWidget* parent) : CQLTItemView(parent) {}

// An empty runner brings the platform's own loop back, because draggingItem() tests for a runner
// at each drag.
void CQLTSelectItemView::setDragRunner(DragRunner runner)
{
    Runner() = std::move(runner);
}

CQLTSelectItemView::~CQLTSelectItemView()
{
    deleteTrackingRect();
}

void CQLTSelectItemView::setQLTImage(CQLTImage* image)
{
    CQLTItemView::setQLTImage(image);
    updateToolTip();
}

// The card has room for the name alone; what the camera recorded shows when the pointer rests on
// the card.
void CQLTSelectItemView::updateToolTip()
{
    if (!_qltImage)
        return;
    QStringList lines;
    if (!m_fileName.isEmpty())
        lines << m_fileName;
    QString model;
    if (_qltImage->getCameraModelName(model) && !model.isEmpty())
        lines << platform::FormatString(platform::LocalizedString("#ItemToolTip_Camera"), {model});
    double focal = 0;
    if (_qltImage->getFocalLength(focal))
        lines << platform::FormatString(platform::LocalizedString("#ItemToolTip_FocalLength"),
                                        {QString::number(focal, 'f', 1)});
    // A size whose width or height is zero or less counts as empty and adds no line.
    const QSizeF size = _qltImage->getOriginalRotateImageSize();
    if (!size.isEmpty())
        lines << platform::FormatString(platform::LocalizedString("#ItemToolTip_Size"),
                                        {int(size.width()), int(size.height())});
    setToolTip(lines.join('\n'));
}

void CQLTSelectItemView::update()
{
    layoutCard();
}

void CQLTSelectItemView::setRotateImage(float angle)
{
    if (!_qltImage)
        return;
    _qltImage->setRotateAngle(angle);
    _imageView->setImage(QImage());
    // The angle passed in is only a step, so the picture is made for the total read back from the
    // photo.
    _imageView->setImage(_qltImage->createRotatedMiddleImageNS(_qltImage->getRotateAngle()));
}

void CQLTSelectItemView::drawSelection(QPainter& painter) const
{
    if (!_qltImage || !_qltImage->isSelected())
        return;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(0, 255, 0), 2));
    painter.setBrush(Qt::NoBrush);
    // A frame of width 2 around the picture, 2 points out on every side.
    const QRect frame = _imageView->geometry().adjusted(-2, -2, 2, 2);
    painter.drawRect(QRectF(frame).adjusted(1, 1, -1, -1));
}

void CQLTSelectItemView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawCard(painter);
    // Checking at each paint lets the tracked area follow a card that was scrolled or resized. It
    // also means that a paint in phase 0 after deleteTrackingRect() registers the card again.
    if (CurrentPhase() == 0)
        setupTrackingRect();
    drawSelection(painter);
}

void CQLTSelectItemView::setupTrackingRect()
{
    const QRect visible = visibleRegion().boundingRect();
    QWidget* content = window();
    const QRect inContent(mapTo(content, visible.topLeft()), visible.size());
    if (_trackingTag != 0 && inContent == _lastTrackingRect)
        return;
    _trackingTag = ++sNextTrackingTag;
    _lastTrackingRect = inContent;
    // The mouse counts as inside once registered: the next move over the card finds it so.
    _onMouse = underMouse();
}

void CQLTSelectItemView::deleteTrackingRect()
{
    _trackingTag = 0;
    _lastTrackingRect = QRect();
}

void CQLTSelectItemView::enterEvent(QEnterEvent*)
{
    if (_trackingTag == 0)
        return;
    _onMouse = true;
    if (CImgViewSelectPos* grid = Grid(this))
        grid->updateMouseCursor();
}

void CQLTSelectItemView::leaveEvent(QEvent*)
{
    if (_trackingTag == 0)
        return;
    _onMouse = false;
    if (CImgViewSelectPos* grid = Grid(this))
        grid->updateMouseCursor();
}

// Shift toggles this photo alone. A plain press on an unselected photo makes it the only selected
// one, while a press on a selected photo leaves the selection as it is, so that several photos can
// be dragged together: with A and B selected, pressing B keeps both and pressing C leaves just C.
void CQLTSelectItemView::mouseDown(Qt::KeyboardModifiers modifiers)
{
    CImgViewSelectPos* grid = Grid(this);
    if (grid)
        grid->setCursor(Qt::ClosedHandCursor);
    if (_qltImage) {
        if (modifiers & Qt::ShiftModifier) {
            _qltImage->setSelect(!_qltImage->isSelected());
        } else if (!_qltImage->isSelected()) {
            if (grid)
                grid->setSelectAll(false);
            _qltImage->setSelect(true);
        }
    }
    platform::NotificationCenter::defaultCenter().postNotificationName(platform::notify::kUpdateStatus, this);
    if (grid)
        grid->update();
}

void CQLTSelectItemView::mouseDragged(const QPoint& where)
{
    _dragging = true;
    platform::NotificationCenter::defaultCenter().postNotificationName(platform::notify::kDraggingStart, this,
                                                                       {{platform::notify::kEvent, where}});
}

void CQLTSelectItemView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressPoint = event->position().toPoint();
    m_pressed = true;
    mouseDown(event->modifiers());
}

void CQLTSelectItemView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton))
        return;
    // Horizontal and vertical travel are added: with a start distance of 10, a move by 6 and 3 is
    // still a click and one by 6 and 4 starts the drag.
    if ((event->position().toPoint() - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared before the drag starts, so one press starts no more than one drag however far the
    // mouse goes on.
    m_pressed = false;
    mouseDragged(m_pressPoint);
}

void CQLTSelectItemView::mouseReleaseEvent(QMouseEvent*)
{
    m_pressed = false;
    if (CImgViewSelectPos* grid = Grid(this)) {
        // The open hand is set first, so that the grid's own choice of cursor has the last word.
        grid->setCursor(Qt::OpenHandCursor);
        grid->updateMouseCursor();
    }
}

QImage CQLTSelectItemView::getDraggingImage() const
{
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawCard(painter);
    drawSelection(painter);
    if (_qltImage) {
        const QImage picture = _qltImage->createRotatedMiddleImageNS(_qltImage->getRotateAngle());
        // The picture is scaled to the image view's rectangle, which would look jagged without
        // smoothing.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(_imageView->geometry(), picture);
    }
    return image;
}

void CQLTSelectItemView::draggingItem(const QImage& image, const QPoint& position,
                                      const platform::Notification& notification)
{
    _dragging = false;
    auto* data = new QMimeData;
    // Nobody reads the four bytes: the type alone marks the drag as a move inside the grid.
    data->setData(CImgViewSelectPos::kItemPasteType, QByteArray(4, '\0'));
    auto* drag = new QDrag(this);
    // The drag owns the data from here on, so nothing else deletes it.
    drag->setMimeData(data);
    drag->setPixmap(QPixmap::fromImage(image));
    const QPoint pressPoint = notification.userInfo.value(platform::notify::kEvent).toPoint();
    // Both points are in the card's coordinates: a press at (50, 40) with the picture placed at
    // (10, 5) gives the hot spot (40, 35), which keeps the picture under the pointer where it was
    // grabbed.
    drag->setHotSpot(pressPoint - position);
    // The drag's own loop deletes the drag when it ends.
    if (Runner()) {
        Runner()(*drag);
        drag->deleteLater();
    } else {
        drag->exec(draggingSourceOperationMask(), Qt::MoveAction);
    }
    // The drag's own loop took the release.
    if (CImgViewSelectPos* grid = Grid(this))
        grid->updateMouseCursor();
}
