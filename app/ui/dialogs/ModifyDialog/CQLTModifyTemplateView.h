// One square of a pair of corresponding points. It lies on one photograph and shows, half
// transparent, the patch of the other photograph that lies under its partner, so the user sees
// at once whether the two places match; either square of a pair can be dragged to correct it.
#pragma once

#include "YUpFramedView.h"

#include <QImage>
#include <QPointF>

class CQLTModifyItemView;
class CQLTModifyView;

class CQLTModifyTemplateView : public YUpFramedView {
public:
    CQLTModifyTemplateView();

    // Adds the square to the joint view, centred on the point (joint-view coordinates).
    void setParam(CQLTModifyView* parent, CQLTModifyItemView* item, const QPointF& point, bool focus, int id,
                  int zoomRate);
    void setPartnerView(CQLTModifyTemplateView* partner) { _partnerView = partner; }
    CQLTModifyTemplateView* partnerView() const { return _partnerView; }
    CQLTModifyItemView* itemView() const { return _itemView; }
    void setPointImage(const QImage& image);
    const QImage& pointImage() const { return _image; }
    void setFraction(float fraction);
    float fraction() const { return _fraction; }
    // The frame becomes one square side long at the new zoom; its origin stays.
    void setZoomRate(int zoomRate);
    void setDragging(bool dragging);
    bool isDragging() const { return _dragging; }
    // Pointer over the square or square pressed (QWidget's keyboard focus is another thing).
    void setFocused(bool focus);
    bool isFocus() const { return _focus; }

    // The line width strokes take unless they set their own: each square sets it as it draws (4
    // while dragged, else 2), and the pointer square strokes with what the last one left.
    static qreal strokeWidth();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    CQLTModifyView* modifyView() const;
    void setPairFocus(bool focus);

    CQLTModifyItemView* _itemView = nullptr;
    CQLTModifyTemplateView* _partnerView = nullptr;
    QImage _image;
    float _fraction = 1.0f;
    int _zoomRate = 100;
    bool _dragging = false;
    QPointF _startPoint;
    QRectF _startRect;
    bool _focus = true;
    int _id = 0;
};
