/*
 * Sizes the save card from the middle picture and the zoom, and places the crop frame again on
 * each update. The picture gets its geometry before the crop group is set up, so imageViewFrame
 * already answers for the new zoom.
 */
#include "CQLTSaveItemView.h"

#include "CImageView.h"
#include "CQLTCropGroupView.h"
#include "model/CQLTImage.h"
#include "model/CQLTImageModel.h"

#include <QLabel>
#include <QPainter>

CQLTSaveItemView::CQLTSaveItemView(QWidget* parent) : CQLTItemView(parent)
{
    // The merged panorama has no file name to show.
    _textField->hide();
    _cropGroupView = new CQLTCropGroupView(this);
}

QSizeF CQLTSaveItemView::middlePictureSize() const
{
    return getQLTImage() ? QSizeF(getQLTImage()->getMiddleImageNS().size()) : QSizeF();
}

QRectF CQLTSaveItemView::imageViewFrame() const
{
    return QRectF(_imageView->geometry());
}

void CQLTSaveItemView::update()
{
    const QSizeF picture = middlePictureSize();
    // Fractions are cut off: a middle width of 1001 at zoom 25 gives 250, and a card 282 wide.
    const int w = int(picture.width() * zoomRate() / 100), h = int(picture.height() * zoomRate() / 100);
    resize(w + 2 * kInset, h + 2 * kInset);
    _imageView->setGeometry(kInset, kInset, w, h);
    _cropGroupView->setupCropView();
    const CQLTImageModel* model = CQLTImageModel::GetCurrent();
    _cropGroupView->setVisible(model && model->isCrop());
    // Qualified because update() here is the layout itself and would call itself without end.
    QWidget::update();
}

void CQLTSaveItemView::deleteTrackingRect()
{
    _cropGroupView->deleteTrackingRect();
}

void CQLTSaveItemView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    drawCard(painter);
}
