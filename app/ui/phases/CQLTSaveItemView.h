// The one card of the save phase: the merged panorama at the chosen zoom, framed as every item
// card is, with the crop frame over it while cropping is on.
#pragma once

#include "model/QLTypes.h"

#include <QImage>
#include <QRectF>
#include <QWidget>

class CQLTCropGroupView;
class CQLTImage;

class CQLTSaveItemView : public QWidget {
public:
    // Between the card's edge and the picture.
    static constexpr int kInset = 16;

    explicit CQLTSaveItemView(QWidget* parent = nullptr);

    void setQLTImage(CQLTImage* image);
    CQLTImage* qltImage() const { return _qltImage; }
    void setZoomRate(int zoom) { _zoomRate = zoom; }
    int zoomRate() const { return _zoomRate; }
    void setCoefficient(qlt_SFraction coefficient) { _coefficient = coefficient; }
    void update();
    void deleteTrackingRect();

    // The picture's frame in the card, y-up (the card is symmetric, so also y-down).
    QRectF imageViewFrame() const { return m_imageFrame; }
    QSizeF middlePictureSize() const;
    CQLTCropGroupView* cropGroupView() const { return _cropGroupView; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CQLTImage* _qltImage = nullptr;  // the model's
    int _zoomRate = 25;
    qlt_SFraction _coefficient{1, 0};
    QRectF m_imageFrame;
    CQLTCropGroupView* _cropGroupView;
};
