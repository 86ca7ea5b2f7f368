// The working area of the joint modification dialog: the two photographs of a joint at the
// chosen zoom, the pointer square and the pairs of corresponding-point squares. In image mode the
// user drags one photograph over the other; in point mode the user drags pairs of squares out
// from one photograph onto the other, and every dropped square is refined by a normalised
// cross-correlation search. The geometry is worked out in points with y growing upward from the
// view's lower-left corner (see YUpFramedView); the records it hands on are in middle-image
// pixels.
#pragma once

#include "model/QLTypes.h"

#include <QList>
#include <QPointF>
#include <QWidget>

#include <cstdint>
#include <vector>

class CQLTCursorView;
class CQLTImage;
class CQLTModifyItemView;
class CQLTModifyTemplateView;

// One pair: its two squares and the lower-left corner of each relative to the lower-left corner
// of its photograph, in middle-image pixels of the photograph as shown (turned), y upward.
struct qlt_SModifyPoint {
    CQLTModifyTemplateView* first = nullptr;   // on photograph 1
    CQLTModifyTemplateView* second = nullptr;  // on photograph 2
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

class CQLTModifyView : public QWidget {
public:
    explicit CQLTModifyView(QWidget* parent = nullptr);
    ~CQLTModifyView() override;

    void setModifyImage(CQLTImage* photo1, CQLTImage* photo2, bool vertical);
    void relocate(bool firstLayout);
    void resizeView();
    void setZoomRate(int zoomRate);
    QSizeF calcViewSize() const;
    void updateView();

    // Kinds 1 and 3: one record, the placement (dx, dy, 0, 0); kind 2: one record per pair, y
    // counted downward from each photograph's top edge; any other kind: none.
    QList<qlt_STwoPoints> modifyView_GetParam(int jointKind) const;
    void get_templt_points(QList<qlt_STwoPoints>& out) const;
    bool isPointFocus() const;
    bool canModify(bool imageMode) const;

    void showCursorView(const QPointF& point);
    void hideCursorView();

    void registModifyPoint(int itemId, CQLTModifyTemplateView* startSquare, CQLTModifyTemplateView* draggedSquare);
    void updatePoint(CQLTModifyTemplateView* square);
    void redrawPoint(CQLTModifyTemplateView* square, CQLTModifyTemplateView* partner, int itemId);
    void relocatePoint();
    const QList<qlt_SModifyPoint>& pointArray() const { return _pointArray; }
    void setupPointsView(const QList<qlt_STwoPoints>& stored);
    void setHiddenPointsArray(bool hidden);
    // Puts photograph 2 at a stored placement record (at 100 %).
    void adjustViewPosition(const qlt_STwoPoints& placement);

    // The correction (x right, y up, in pixels) that moves the square onto the place of the item's
    // picture that matches the square's patch best, within 15 pixels each way.
    QPointF search_correct_point(CQLTModifyTemplateView* square, CQLTModifyItemView* item) const;

    // The search itself over rendered bitmaps (rows top first): the patch is 30 rows of 90 bytes;
    // the target W x H pixels of bytesPerPixel (3 or 4) bytes in rows of rowBytes; (tx, y0) the
    // column and top row the square covers now.
    static QPointF searchCorrectOffset(const uint8_t* target, int width, int height, int bytesPerPixel, int rowBytes,
                                       const uint8_t* patch, double tx, double y0);
    // 0 for a perfect match, 10000 for uncorrelated, up to 20000 for inverted.
    static int32_t calc_correlation_value(const uint8_t* target, int x, int y, const uint8_t* patch, int rowBytes,
                                          int bytesPerPixel);

    CQLTModifyItemView* item(int id) const { return id == 1 ? _item1 : _item2; }
    int zoomRate() const { return _zoomRate; }
    bool isVertical() const { return _vertical; }

    // The part of the view its scroll area shows, in the view's y-up coordinates.
    QRectF visibleRect() const;
    // Pointer in this view's y-up coordinates, from a position in a descendant's widget coordinates.
    QPointF pointFromWidget(const QWidget* from, const QPointF& widgetPoint) const;
    // The view's pointer: the shape the gestures ask for, or none while the system pointer is hidden.
    void setPointerShape(Qt::CursorShape shape);
    void hideSystemPointer();
    void showSystemPointer();

    // Side of a square and the gap of the layouts at zoom z, and the half side that centres one.
    static int squareSide(int zoomRate) { return zoomRate * 30 / 100; }
    static int halfSquareSide(int zoomRate) { return zoomRate * 15 / 100; }

    // The shown part changed size: the photographs stay centred in it, the view fits them.
    void resizeWithOldSuperviewSize();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void resizeView_Sub(CQLTModifyItemView* item);
    void sizeWindowToFit();
    QSizeF visibleSize() const;
    void setViewSize(const QSizeF& size);
    QRectF squareFrame(const QRectF& itemFrame, float x, float y) const;
    QPointF cornerIn(const CQLTModifyTemplateView* square, const CQLTModifyItemView* item) const;
    void discardPair(int index);
    void routeToTarget(QMouseEvent* event);
    void postCanModify();
    void applyPointer();

    CQLTModifyItemView* _item1 = nullptr;
    CQLTModifyItemView* _item2 = nullptr;
    CQLTCursorView* _cursorView = nullptr;
    int _zoomRate = 100;
    bool _vertical = false;
    CQLTModifyItemView* _targetView = nullptr;
    QList<qlt_SModifyPoint> _pointArray;
    QWidget* _watched = nullptr;  // the parent whose size the view follows
    Qt::CursorShape _pointerShape = Qt::ArrowCursor;
    bool _pointerHidden = false;
};
