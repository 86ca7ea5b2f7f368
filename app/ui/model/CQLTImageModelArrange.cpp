// The image model's arrangement: cells for each merge direction, the grid size, and the edits of
// the list (delete, reverse, the moves of a drag).
#include "CQLTImageModel.h"

#include <cmath>

namespace {

// Integer grid dimensions for n images: a square when n is one, else one row more than the
// square root and as many columns as that takes.
QPointF TileDimension(int n)
{
    // Truncation makes a the largest whole number whose square does not exceed n. For n = 0 it is
    // 0 and the square test passes, giving a 0 by 0 grid that ArrangeImageTile has to catch.
    const int a = int(std::sqrt(double(n)));
    if (n == a * a)
        return QPointF(a, a);
    const float rows = float(a + 1);
    float columns = float(int(float(n) / rows));
    // Rounds the columns up when the full ones do not hold every image. For n = 7, a is 2, so
    // there are 3 rows and int(7 / 3) = 2 columns; 6 cells are too few, so a third column is
    // added. For n = 6 the 2 columns fit exactly.
    if (columns * rows != float(n))
        columns += 1;
    return QPointF(columns, rows);
}

}  // namespace

QPointF CQLTImageModel::calcTileDimension() const
{
    return TileDimension(int(_imageList.size()));
}

QPointF CQLTImageModel::calcTileDimensionAfterStitch() const
{
    return TileDimension(int(_stitchImageList.size()));
}

void CQLTImageModel::ArrangeImage()
{
    // Directions 0 and 3 share the single-row layout, so switching between them moves no cell. A
    // value outside 0 to 3 leaves the cells as they are.
    switch (_mergeDir) {
    case 0:
    case 3: ArrangeImageH(); break;
    case 1: ArrangeImageV(); break;
    case 2: ArrangeImageTile(); break;
    default: break;
    }
}

void CQLTImageModel::ArrangeImageH()
{
    // inCellOrder hands back its own list, so rewriting the cells below cannot disturb the order
    // being walked. Gaps close up: columns 0, 2 and 5 become 0, 1 and 2.
    const QList<CQLTImage*> ordered = inCellOrder();
    for (int i = 0; i < ordered.size(); ++i)
        ordered[i]->setItemPos(QPointF(i, 0));
}

void CQLTImageModel::ArrangeImageV()
{
    const QList<CQLTImage*> ordered = inCellOrder();
    for (int i = 0; i < ordered.size(); ++i)
        ordered[i]->setItemPos(QPointF(0, i));
}

void CQLTImageModel::ArrangeImageTile()
{
    const QPointF dimension = calcTileDimension();
    const int columns = int(dimension.x()), rows = int(dimension.y());
    // An empty model gives 0 columns, which would make the division and remainder below divide by
    // zero.
    if (columns <= 0)
        return;
    // Centred in the view's grid; integer division truncates toward zero on both sides.
    const int ox = int(_tileSize.x() - columns) / 2;
    const int oy = int(_tileSize.y() - rows) / 2;
    const QList<CQLTImage*> ordered = inCellOrder();
    // Fills row by row. With 5 photos (2 columns, 3 rows) and a tile size of 10 by 10, ox is 4 and
    // oy is 3, so the photo with i = 4 lands in column 0 + 4 and row 2 + 3.
    for (int i = 0; i < ordered.size(); ++i)
        ordered[i]->setItemPos(QPointF(i % columns + ox, i / columns + oy));
}

void CQLTImageModel::deleteImage(CQLTImage* image)
{
    if (!_imageList.contains(image))
        return;
    bool after = false;
    // In the single-row and single-column directions the photos behind the deleted one move up a
    // cell: deleting column 1 of 0, 1, 2, 3 turns 2 and 3 into 1 and 2. In direction 2 the others
    // stay and the cell is left empty.
    for (CQLTImage* other : inCellOrder()) {
        if (other == image) {
            after = true;
            continue;
        }
        if (!after || _mergeDir == 2)
            continue;
        QPointF cell = other->getItemPos();
        if (_mergeDir == 1)
            cell.ry() -= 1;
        else
            cell.rx() -= 1;
        other->setItemPos(cell);
    }
    _imageList.removeOne(image);
    // The stitch list only borrows the pointer, so the entry must go before the delete.
    _stitchImageList.removeOne(image);
    delete image;
    if (_imageList.isEmpty())
        _mergeDir = 0;
}

void CQLTImageModel::reverseItem()
{
    // All cells are read before the first is written, because each write would otherwise destroy a
    // cell still to be handed on. The same cells stay occupied, holes included; only their owners
    // change.
    const QList<CQLTImage*> ordered = inCellOrder();
    QList<QPointF> cells;
    for (const CQLTImage* image : ordered)
        cells.append(image->getItemPos());
    for (int i = 0; i < ordered.size(); ++i)
        ordered[ordered.size() - 1 - i]->setItemPos(cells[i]);
}

void CQLTImageModel::moveImage(const QPointF& target, const QPointF& source)
{
    if (_mergeDir == 2)
        moveImageTile(target, source);
    else
        moveImageIndex(target, source);
}

void CQLTImageModel::moveImageIndex(const QPointF& target, const QPointF&)
{
    // The target counts along the strip: its row in direction 1, its column otherwise. The source
    // is not used, since the selection alone says what moves.
    int index = int(_mergeDir == 1 ? target.y() : target.x());
    const QList<CQLTImage*> ordered = inCellOrder();
    QList<QPointF> cells;
    for (const CQLTImage* image : ordered)
        cells.append(image->getItemPos());

    // The selected photos leave the list; each one taken from before the target moves it back.
    QList<CQLTImage*> moved;
    for (int i = 0; i < ordered.size(); ++i) {
        CQLTImage* image = ordered[i];
        if (!image->isSelected())
            continue;
        _imageList.removeOne(image);
        moved.append(image);
        if (index > i && index > 0)
            --index;
    }
    // Advancing index after each insertion keeps the moved photos in their former order and next
    // to each other. An index past the end appends.
    for (CQLTImage* image : moved) {
        if (index < _imageList.size())
            _imageList.insert(index, image);
        else
            _imageList.append(image);
        ++index;
    }
    // The cells saved before the move are dealt out again in the new list order, so the strip
    // keeps its shape. This relies on _imageList having been in cell order beforehand.
    for (int i = 0; i < _imageList.size() && i < cells.size(); ++i)
        _imageList[i]->setItemPos(cells[i]);
}

void CQLTImageModel::moveImageTile(const QPointF& target, const QPointF& source)
{
    const QPointF d = target - source;
    struct Move {
        CQLTImage* image;
        QPointF to;
    };
    // Moves are only collected in this loop, so a return from inside it leaves every photo where
    // it was.
    QList<Move> moves;
    bool toEmpty = false, toSelected = false, toUnselected = false;
    for (CQLTImage* image : _imageList) {
        if (!image->isSelected())
            continue;
        const QPointF to = image->getItemPos() + d;
        if (to.x() < 0 || to.y() < 0 || to.x() > _tileSize.x() || to.y() > _tileSize.y())
            return;
        const CQLTImage* there = getImageItembyCell(to);
        if (!there)
            toEmpty = true;
        else if (there->isSelected())
            toSelected = true;
        else
            toUnselected = true;
        moves.append({image, to});
    }
    // A move is either a swap with unselected photos throughout or a shift into empty or vacated
    // cells; a mixture is refused.
    if (toUnselected && (toEmpty || toSelected))
        return;
    if (toUnselected) {
        // Here every target holds an unselected photo, so no target is also a source and the swaps
        // cannot interfere. The displaced photo takes the cell its mover is leaving.
        for (const Move& move : moves) {
            CQLTImage* there = getImageItembyCell(move.to);
            if (there && !there->isSelected())
                there->setItemPos(move.image->getItemPos());
            move.image->setItemPos(move.to);
        }
        return;
    }
    // A selected photo standing on a target moves by the same offset itself: shifting columns 1
    // and 2 by one gives 2 and 3, without a collision.
    for (const Move& move : moves)
        move.image->setItemPos(move.to);
}
