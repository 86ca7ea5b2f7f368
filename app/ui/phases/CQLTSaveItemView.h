// The one card of the save phase: the merged panorama at the chosen zoom, with the crop frame
// over it while cropping is on.
#pragma once

#include "CQLTItemView.h"

#include <QRectF>

class CQLTCropGroupView;

class CQLTSaveItemView : public CQLTItemView {
public:
    // Between the card's edge and the picture.
    static constexpr int kInset = 16;

    explicit CQLTSaveItemView(QWidget* parent = nullptr);

    CQLTImage* qltImage() const { return getQLTImage(); }
    // Lays the card out for the zoom: the picture at its middle size scaled by the zoom, the
    // crop frame placed from the bridge's crop.
    void update() override;
    void deleteTrackingRect();

    // The picture's frame in the card, y-up (the card is symmetric, so also y-down).
    QRectF imageViewFrame() const;
    QSizeF middlePictureSize() const;
    CQLTCropGroupView* cropGroupView() const { return _cropGroupView; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CQLTCropGroupView* _cropGroupView;
};
