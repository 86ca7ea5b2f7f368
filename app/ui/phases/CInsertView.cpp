/*
 * Paints itself as a green frame in merge direction 2 and as a solid green bar otherwise, and lets
 * mouse events through.
 */
#include "CInsertView.h"

#include "model/CQLTImageModel.h"

#include <QPainter>

namespace {

constexpr int kTileDirection = 2;

}  // namespace

CInsertView::CInsertView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CInsertView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor green(0, 255, 0);
    const CQLTImageModel* model = CQLTImageModel::GetCurrent();
    if (model && model->getMergeDir() == kTileDirection) {
        painter.setPen(QPen(green, 2));
        painter.setBrush(Qt::NoBrush);
        // A pen 2 wide spreads 1 to each side, so the inset keeps the frame inside the widget.
        painter.drawRect(QRectF(1, 1, width() - 2, height() - 2));
    } else {
        painter.fillRect(rect(), green);
    }
}
