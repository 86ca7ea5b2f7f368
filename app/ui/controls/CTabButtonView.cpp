/*
 * Computes the sizes and places of the three phase tabs, composes their faces and paints the strip
 * behind them. The back picture has to be set first, because its height sets that of the tabs and
 * the strip. Then setTabButton fixes the sizes from the title widths, and setTabButtonViewRect
 * lines the tabs up and hands their frames to the tab controller. Layout rectangles are y-up,
 * while drawing converts to y-down.
 */
#include "CTabButtonView.h"

#include "CToolBarTabViewCntr.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

// Draws a y-up part of a picture into a y-down target rectangle, leaving out what lies beyond
// the picture's edges.
void DrawSlice(QPainter& painter, const QImage& picture, QRectF sourceYUp, QRectF target)
{
    QRectF source(sourceYUp.x(), picture.height() - sourceYUp.y() - sourceYUp.height(), sourceYUp.width(),
                  sourceYUp.height());
    // Where the slice reaches beyond the picture, the target shrinks in proportion instead of the
    // picture being stretched. A slice 38 high from a picture 30 high, drawn into a target 38
    // high, has its source start at -8; the picture is drawn unscaled, 8 below the target's top.
    const QRectF inside = source.intersected(QRectF(picture.rect()));
    if (inside.isEmpty() || target.isEmpty())
        return;
    const qreal sx = target.width() / source.width();
    const qreal sy = target.height() / source.height();
    const QRectF clippedTarget(target.x() + (inside.x() - source.x()) * sx, target.y() + (inside.y() - source.y()) * sy,
                               inside.width() * sx, inside.height() * sy);
    painter.drawImage(clippedTarget, picture, inside);
}

}  // namespace

CTabButtonView::CTabButtonView(QWidget* parent) : QWidget(parent) {}

// Only the sizes change here; the positions stay until setTabButtonOrigin is called.
void CTabButtonView::setTabButton(qreal width0, qreal width1, qreal width2)
{
    const qreal height = mTabBtnBackImage.height();
    mTabBtnSelectPos.setSize(QSizeF(width0 + 22, height));
    mTabBtnStitch.setSize(QSizeF(width1 + 22, height));
    mTabBtnSave.setSize(QSizeF(width2 + 22, height));
}

QSizeF CTabButtonView::getTabButtonSize(int index) const
{
    switch (index) {
    case 0: return mTabBtnSelectPos.size();
    case 1: return mTabBtnStitch.size();
    case 2: return mTabBtnSave.size();
    default: return QSizeF();
    }
}

QRectF CTabButtonView::tabButtonRect(int index) const
{
    switch (index) {
    case 0: return mTabBtnSelectPos;
    case 1: return mTabBtnStitch;
    case 2: return mTabBtnSave;
    default: return QRectF();
    }
}

void CTabButtonView::setTabButtonOrigin(const QPointF& p0, const QPointF& p1, const QPointF& p2)
{
    // In a y-up rectangle the corner Qt calls top left is the lower-left one.
    mTabBtnSelectPos.moveTopLeft(p0);
    mTabBtnStitch.moveTopLeft(p1);
    mTabBtnSave.moveTopLeft(p2);
}

void CTabButtonView::setTabButtonViewRect(const QRectF& phaseArea)
{
    // Tabs 82 and 72 wide put the second at 83 and the third at 83 + 72 + 1 = 156.
    const qreal stitchX = mTabBtnSelectPos.width() + 1;
    const qreal saveX = stitchX + mTabBtnStitch.width() + 1;
    setTabButtonOrigin(QPointF(0, 0), QPointF(stitchX, 0), QPointF(saveX, 0));
    // In y-up coordinates the phase area's top edge is y plus height, so the strip starts there;
    // it is 8 higher than the tabs.
    m_stripFrame = QRectF(phaseArea.x(), phaseArea.y() + phaseArea.height(), phaseArea.width(),
                          mTabBtnBackImage.height() + 8);
    // Without a controller the rectangles are still computed and can be read through
    // tabButtonRect.
    if (mToolBarTabViewCntr) {
        for (int index = 0; index < 3; ++index)
            mToolBarTabViewCntr->setTabButtonFrame(tabButtonRect(index), index);
    }
}

QSizeF CTabButtonView::getTabButtonImageSize() const
{
    return mTabBtnBackImage.size();
}

const QImage* CTabButtonView::sourceForKind(int kind) const
{
    switch (kind) {
    case kEnableFace: return &mTabBtnEnableImage;
    case kEnableLeftFace: return &mTabBtnEnable_LeftImage;
    case kFocusFace: return &mTabBtnFocusImage;
    case kPushedFace: return &mTabBtnPushedImage;
    case kBackFace: return &mTabBtnBackImage;
    default: return nullptr;
    }
}

QImage& CTabButtonView::tabButtonDrawing(const QRectF& r, QImage& target, int kind) const
{
    const QImage* source = sourceForKind(kind);
    if (!source || source->isNull() || target.isNull())
        return target;
    // For a source 45 wide, u is 5 and c is 20, so a face 100 wide gets ends of 20 and a middle
    // stretched from 5 to 60. Below 2 * c the middle's width turns negative; DrawSlice skips it
    // and the two ends overlap.
    const qreal u = source->width() / 9.0;
    const qreal c = 4 * u;
    // r is y-up in the target picture; the target's rows run downward.
    auto down = [&](qreal x, qreal w) { return QRectF(x, target.height() - r.y() - r.height(), w, r.height()); };
    QPainter painter(&target);
    // Slices are blended over what the target already holds, so earlier drawing shows through
    // their transparent parts.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1.0);
    DrawSlice(painter, *source, QRectF(0, 0, c, r.height()), down(r.x(), c));
    DrawSlice(painter, *source, QRectF(c, 0, u, r.height()), down(r.x() + c, r.width() - 2 * c));
    DrawSlice(painter, *source, QRectF(c + u, 0, c, r.height()), down(r.x() + r.width() - c, c));
    return target;
}

void CTabButtonView::paintEvent(QPaintEvent* event)
{
    if (mTabBtnBackImage.isNull())
        return;
    QPainter painter(this);
    const QRect area = event->rect();
    // Only the exposed area is filled, and the black line along the top edge spans just that part.
    painter.fillRect(area, QColor::fromRgbF(0.2f, 0.4f, 0.6f, 1.0f));
    painter.setPen(Qt::black);
    painter.drawLine(area.left(), 0, area.right(), 0);
    if (!mTabHilightImage.isNull()) {
        // At the strip's origin, its lower-left corner as the strip was laid out.
        const QRectF target(0, height() - mTabHilightImage.height(), width(), mTabHilightImage.height());
        // The highlight is stretched to the strip's full width but keeps its own height.
        painter.drawImage(target, mTabHilightImage);
    }
}
