// The pairs of corresponding squares: adding, moving, restoring and placing them.
#include "CQLTModifyItemView.h"
#include "CQLTModifyTemplateView.h"
#include "CQLTModifyView.h"

// Converts a corner in photograph pixels to a frame in the view's points. At a _zoomRate of 50, an
// x of 200 lies 100 points right of the photograph's left edge. Both y values grow upward.
QRectF CQLTModifyView::squareFrame(const QRectF& itemFrame, float x, float y) const
{
    const int m = squareSide(_zoomRate);
    return QRectF(itemFrame.x() + x * _zoomRate / 100.0, itemFrame.y() + y * _zoomRate / 100.0, m, m);
}

// The inverse of squareFrame: at a _zoomRate of 50, a square 100 points right of the photograph's
// edge gives 200 pixels.
QPointF CQLTModifyView::cornerIn(const CQLTModifyTemplateView* square, const CQLTModifyItemView* item) const
{
    return (square->frame().topLeft() - item->frame().topLeft()) * 100.0 / _zoomRate;
}

void CQLTModifyView::registModifyPoint(int itemId, CQLTModifyTemplateView* startSquare,
                                       CQLTModifyTemplateView* draggedSquare)
{
    // The dragged square carries the patch of the photograph it was dragged from and is refined
    // on the other one.
    qlt_SModifyPoint pair;
    // Whichever way the drag went, first lies on _item1 and second on _item2; the coordinates,
    // relocatePoint and updatePoint rely on this.
    pair.first = itemId == 1 ? startSquare : draggedSquare;
    pair.second = itemId == 1 ? draggedSquare : startSquare;
    const QPointF c1 = cornerIn(pair.first, _item1);
    const QPointF c2 = cornerIn(pair.second, _item2);
    pair.x1 = float(c1.x());
    pair.y1 = float(c1.y());
    pair.x2 = float(c2.x());
    pair.y2 = float(c2.y());
    // The search reads the frame as it was dropped, the same one c1 and c2 came from, so it has to
    // run before relocatePoint moves the square. Its result is in photograph pixels with y upward
    // and can be added directly.
    const QPointF correction = search_correct_point(draggedSquare, itemId == 1 ? _item2 : _item1);
    if (itemId == 1) {
        pair.x2 += float(correction.x());
        pair.y2 += float(correction.y());
    } else {
        pair.x1 += float(correction.x());
        pair.y1 += float(correction.y());
    }
    _pointArray.append(pair);
    // Moves the squares to the refined corners, the new pair included since it is already
    // appended. redrawPoint cuts its patch at the square's frame and so must follow.
    relocatePoint();
    redrawPoint(draggedSquare, startSquare, itemId == 1 ? 2 : 1);
    postCanModify();
}

void CQLTModifyView::updatePoint(CQLTModifyTemplateView* square)
{
    for (int i = 0; i < _pointArray.size(); ++i) {
        qlt_SModifyPoint& pair = _pointArray[i];
        if (pair.first != square && pair.second != square)
            continue;
        const bool onFirst = pair.first == square;
        CQLTModifyItemView* item = onFirst ? _item1 : _item2;
        QPointF corner = cornerIn(square, item);
        // The centre decides: a square may hang over the edge by less than half its side, beyond
        // that the whole pair goes.
        if (!item->frame().contains(square->frame().center())) {
            // The reference pair points into _pointArray and is no longer valid after this call,
            // so the loop must end here.
            discardPair(i);
            break;
        }
        // The square carries the patch cut at its partner's place, and that patch is searched for
        // around the new position.
        corner += search_correct_point(square, item);
        (onFirst ? pair.x1 : pair.x2) = float(corner.x());
        (onFirst ? pair.y1 : pair.y2) = float(corner.y());
        relocatePoint();
        redrawPoint(square, square->partnerView(), onFirst ? 1 : 2);
        break;
    }
    postCanModify();
}

void CQLTModifyView::discardPair(int index)
{
    // A square may be discarded from inside its own event handler, hence the later deletion.
    const qlt_SModifyPoint pair = _pointArray.takeAt(index);
    // Both squares go together, since a pair with one square has no meaning to the rest of the
    // code.
    for (CQLTModifyTemplateView* square : {pair.first, pair.second}) {
        if (!square)
            continue;
        square->hide();
        square->setParent(nullptr);
        square->deleteLater();
    }
    update();
}

// Cuts the patch under square out of photograph itemId and shows it in partner, so each square
// displays what its counterpart lies on.
void CQLTModifyView::redrawPoint(CQLTModifyTemplateView* square, CQLTModifyTemplateView* partner, int itemId)
{
    if (!square || !partner)
        return;
    CQLTModifyItemView* item = this->item(itemId);
    partner->setPointImage(item->createModificationImage(square->frame().topLeft() - item->frame().topLeft()));
    update();
}

// The pixel corners in _pointArray are the lasting record and the frames are derived from them, so
// repeated zooming adds up no rounding errors.
void CQLTModifyView::relocatePoint()
{
    for (const qlt_SModifyPoint& pair : _pointArray) {
        pair.first->setZoomRate(_zoomRate);
        pair.first->setFrame(squareFrame(_item1->frame(), pair.x1, pair.y1));
        pair.second->setZoomRate(_zoomRate);
        pair.second->setFrame(squareFrame(_item2->frame(), pair.x2, pair.y2));
    }
}

void CQLTModifyView::setupPointsView(const QList<qlt_STwoPoints>& stored)
{
    const int half = halfSquareSide(_zoomRate);
    for (const qlt_STwoPoints& points : stored) {
        qlt_SModifyPoint pair{new CQLTModifyTemplateView, new CQLTModifyTemplateView,
                              points.x1, points.y1, points.x2, points.y2};
        const QRectF frame1 = squareFrame(_item1->frame(), points.x1, points.y1);
        const QRectF frame2 = squareFrame(_item2->frame(), points.x2, points.y2);
        pair.first->setParam(this, _item1, frame1.topLeft() + QPointF(half, half), false, 1, _zoomRate);
        pair.second->setParam(this, _item2, frame2.topLeft() + QPointF(half, half), false, 2, _zoomRate);
        // Set after setParam, so that the frame is exactly the one squareFrame gives, whatever was
        // made of the centre point.
        pair.first->setFrame(frame1);
        pair.second->setFrame(frame2);
        pair.first->setPartnerView(pair.second);
        pair.second->setPartnerView(pair.first);
        pair.first->setFraction(0.5f);
        pair.second->setFraction(0.5f);
        _pointArray.append(pair);
        // Done in both directions, and only once both frames are set, because the patch is cut at
        // the frame's corner.
        redrawPoint(pair.first, pair.second, 1);
        redrawPoint(pair.second, pair.first, 2);
    }
    update();
    postCanModify();
}

void CQLTModifyView::setHiddenPointsArray(bool hidden)
{
    for (const qlt_SModifyPoint& pair : _pointArray) {
        for (CQLTModifyTemplateView* square : {pair.first, pair.second}) {
            square->setHidden(hidden);
            if (!hidden)
                square->raise();
        }
    }
    // Draws before returning, unlike update(), which waits for the event loop.
    repaint();
}
