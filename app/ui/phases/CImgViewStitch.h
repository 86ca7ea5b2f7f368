// The stitch phase's document view: a card for each photograph of the stitch list and, once a
// merge has begun, the merged panorama's card in place of the photographs merged so far, laid out
// along the merge direction with a margin of 12.
#pragma once

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include "ParentResizeWatcher.h"

class CQLTItemView;
struct qlt_SFraction;

class CImgViewStitch : public QWidget {
public:
    explicit CImgViewStitch(QWidget* parent = nullptr);

    // Rebuilds every card from the model's stitch list.
    void setupItems();
    void relocateItems();
    QSizeF calcViewSize() const;
    void setZoomRateAll(int zoomRate);
    // The zoom of the cards made from now on.
    void setZoomRate(int zoomRate) { _zoomRate = zoomRate; }
    void setCoefficientAll(const qlt_SFraction& coefficient);
    void deleteJointTrackingRect();

    const QList<CQLTItemView*>& items() const { return _itemArray; }
    int zoomRate() const { return _zoomRate; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointF gridOfCards() const;
    void removeAllItems();
    void addItem(CQLTItemView* item, class CQLTImage* image, const qlt_SFraction& coefficient);

    QList<CQLTItemView*> _itemArray;
    int _zoomRate = 25;
    ParentResizeWatcher m_parentResize{this, [this] { relocateItems(); }};
};
