#include "CQLTSaveItemView.h"

#include "CQLTCropGroupView.h"
#include "model/CQLTImage.h"
#include "model/CQLTImageModel.h"

#include <QPainter>

CQLTSaveItemView::CQLTSaveItemView(QWidget* parent) : QWidget(parent)
{
    _cropGroupView = new CQLTCropGroupView(this);
}

void CQLTSaveItemView::setQLTImage(CQLTImage* image)
{
    _qltImage = image;
}

QSizeF CQLTSaveItemView::middlePictureSize() const
{
    return _qltImage ? QSizeF(_qltImage->getMiddleImageNS().size()) : QSizeF();
}

void CQLTSaveItemView::update()
{
    const QSizeF picture = middlePictureSize();
    const qreal z = _zoomRate;
    const qreal w = picture.width() * z / 100, h = picture.height() * z / 100;
    resize(int(w + 2 * kInset), int(h + 2 * kInset));
    m_imageFrame = QRectF(kInset, kInset, w, h);
    _cropGroupView->setupCropView();
    const CQLTImageModel* model = CQLTImageModel::GetCurrent();
    _cropGroupView->setVisible(model && model->isCrop());
    QWidget::update();
}

void CQLTSaveItemView::deleteTrackingRect()
{
    _cropGroupView->deleteTrackingRect();
}

void CQLTSaveItemView::paintEvent(QPaintEvent*)
{
    // The card as every item card is drawn: light grey with a raised bevel; then the picture.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    const int w = width(), h = height();
    p.fillRect(rect(), QColor::fromRgbF(0.8, 0.8, 0.8));
    p.setPen(QColor::fromRgbF(0.4, 0.4, 0.4));
    p.drawRect(0, 0, w - 1, h - 1);
    p.setPen(Qt::white);
    p.drawLine(1, h - 2, 1, 1);
    p.drawLine(1, 1, w - 2, 1);
    p.setPen(QColor(0x88, 0x88, 0x88));
    p.drawLine(w - 2, 1, w - 2, h - 2);
    p.drawLine(w - 2, h - 2, 1, h - 2);
    if (_qltImage && !_qltImage->getMiddleImageNS().isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform, _zoomRate < 100);
        p.drawImage(m_imageFrame, _qltImage->getMiddleImageNS());
    }
}
