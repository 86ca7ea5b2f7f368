/*
 * Arranges the photo cards of the select phase in a grid of equal cells and handles the drags that
 * reorder them or bring in files. Each photo carries its own cell, the cards are found by that
 * cell, and the column and row counts kept here bound the grid. Layout runs in two steps:
 * relocateItems sets the counts, then replaceItems resizes the view and moves the cards to their
 * photos' cells. While a drag moves, the insert position is stored, and the drop uses it either to
 * move a photo within the model or to load files from that cell on.
 */
#include "CImgViewSelectPos.h"

#include "CInsertView.h"
#include "CQLTSelectItemView.h"
#include "PhotoLoading.h"
#include "ResetGuard.h"
#include "common/PostNotification.h"
#include "model/CQLTImage.h"
#include "model/CQLTImageModel.h"
#include "ui/NotificationCenter.h"
#include "ui/NotificationNames.h"
#include "ui/PropertyList.h"
#include "ui/StringsTable.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// The function Direction() below has the same name and hides this type, so the code compares plain
// ints with the enumerators.
enum Direction { kHorizontal = 0, kVertical = 1, kTile = 2, kRing = 3 };

// May be null, so callers test the result before use; loadDroppedFiles relies on its caller having
// done so.
CQLTImageModel* Model()
{
    return CQLTImageModel::GetCurrent();
}

// Without a model the layout is treated as a horizontal row.
int Direction()
{
    return Model() ? Model()->getMergeDir() : kHorizontal;
}

// An empty path gives false, which is how the entries that pathsOf leaves empty for non-local
// addresses drop out.
bool IsRegularFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

// How much of the cell size fits into a length; none without cards.
int CellsIn(double length, double cell)
{
    // Rounds down: a length of 1000 with cells of 150 gives 6. The test on the cell keeps an empty
    // view, whose cell size is zero, from dividing by zero.
    return cell > 0 ? int(std::floor(length / cell)) : 0;
}

}  // namespace

CImgViewSelectPos::CImgViewSelectPos(QWidget* parent) : QWidget(parent)
{
    setAcceptDrops(true);
    setAutoFillBackground(false);
}

// Grid and items ---------------------------------------------------------------------------------

QSizeF CImgViewSelectPos::cellSize() const
{
    // The first card stands for all of them, so the grid arithmetic holds only while every card
    // has the same size. Zero without cards, which callers that divide or draw must allow for.
    return _itemArray.isEmpty() ? QSizeF(0, 0) : QSizeF(_itemArray.first()->size());
}

// Puts a card for the photo into the grid, after the last card shown or, during a drop, at the
// running drop cell, and moves the photos in its way. The photo's cell is set before the card gets
// the photo.
void CImgViewSelectPos::addQLTItem(CQLTImage* image, const qlt_SFraction& coefficient, int zoomRate)
{
    CQLTImageModel* model = Model();
    if (!image || !model)
        return;
    auto* item = new CQLTSelectItemView(this);
    item->setCoefficient(coefficient);
    const QSize size = item->getFrameSize(zoomRate);
    const bool vertical = model->getMergeDir() == kVertical;

    // The first card takes cell (0, 0), even in a drop whose insert position lies elsewhere.
    QPointF cell(0, 0);
    if (!_itemArray.isEmpty()) {
        if (_dragMode) {
            cell = _dragInsertPos;
        } else {
            const QPointF last = lastShownCell();
            cell = vertical ? QPointF(last.x(), last.y() + 1) : QPointF(last.x() + 1, last.y());
        }
        // Make room: the photos from the cell on move one further along the row or column. Only
        // photos with a card have a place yet, whatever cell the model gave the others for now.
        const int x = int(cell.x()), y = int(cell.y());
        // The shift runs from the far end back so that no two photos share a cell on the way,
        // since a lookup by cell returns just one card. With photos in rows 0 to 3 and an insert
        // at row 1, row 3 goes to 4, 2 to 3 and 1 to 2, which leaves row 1 free.
        if (vertical) {
            for (int r = _rowsCount - 1; r >= y; --r) {
                if (CQLTImage* other = shownImageAt(QPointF(x, r)))
                    other->setItemPos(QPointF(x, r + 1));
            }
        } else {
            // An empty cell, as in a tile grid with gaps, takes the photo without disturbing the
            // rest of its row.
            if (shownImageAt(cell)) {
                for (int c = _colsCount - 1; c >= x; --c) {
                    if (CQLTImage* other = shownImageAt(QPointF(c, y)))
                        other->setItemPos(QPointF(c + 1, y));
                }
            }
        }
    }
    // The next photo of a drop goes after this one, also when this one was the first in the
    // view: the dropped files keep their order.
    if (_dragMode)
        _dragInsertPos = vertical ? QPointF(cell.x(), cell.y() + 1) : QPointF(cell.x() + 1, cell.y());
    image->setItemPos(cell);
    // The new card is not in the list yet, so lastShownCell does not see it and its cell is
    // compared separately.
    QPointF last = lastShownCell();
    if (cell.y() > last.y() || (cell.y() == last.y() && cell.x() > last.x()))
        last = cell;
    // The counts can only grow here; relocateItems computes them afresh.
    _colsCount = std::max(_colsCount, int(last.x()) + 1);
    _rowsCount = std::max(_rowsCount, int(last.y()) + 1);

    item->move(int(cell.x()) * size.width() + kMargin, int(cell.y()) * size.height() + kMargin);
    _itemArray.append(item);
    item->setQLTImage(image);
    item->show();
    item->update();
    // Every card gets the new card's zoom and coefficient, because cellSize takes one card's size
    // for all.
    setZoomRateAll(zoomRate);
    setCoefficientAll(coefficient);
}

// The cell of the last photo shown, in cell order. Photos the model opened but no card shows yet
// have no place in the grid, whatever cell the model gave them for now.
QPointF CImgViewSelectPos::lastShownCell() const
{
    // Rows count before columns: of the cells (3, 0) and (0, 1), the second is the last. An empty
    // view also gives (0, 0), the same as a single card in the first cell, so addQLTItem tests for
    // an empty list first.
    QPointF last(0, 0);
    for (const CQLTSelectItemView* item : _itemArray) {
        if (!item->getQLTImage())
            continue;
        const QPointF cell = item->getQLTImage()->getItemPos();
        if (cell.y() > last.y() || (cell.y() == last.y() && cell.x() > last.x()))
            last = cell;
    }
    return last;
}

// Searches the cards and not the model, so a photo without a card is not found even if its cell
// matches. Null for an empty cell.
CQLTImage* CImgViewSelectPos::shownImageAt(const QPointF& cell) const
{
    const CQLTSelectItemView* item = getItemView(cell);
    return item ? item->getQLTImage() : nullptr;
}

// Compares the objects, not their files: two image objects opened from one file count as different
// photos.
bool CImgViewSelectPos::isExist(const CQLTImage* image) const
{
    return std::any_of(_itemArray.begin(), _itemArray.end(),
                       [image](const CQLTSelectItemView* item) { return item->getQLTImage() == image; });
}

// The layout follows the direction held by the model, so that has to be set before the call.
// Without relocate, the photos' cells and the grid counts stay as they are and the cards are just
// placed again, as after a card was moved by a drop.
void CImgViewSelectPos::setForm(int, bool relocate)
{
    if (relocate) {
        // The grid size goes to the model before it arranges the photos, and the cards are placed
        // after that, from the resulting cells.
        relocateItems();
        if (Model())
            Model()->ArrangeImage();
    }
    replaceItems();
    QWidget::update();
}

// Computes the grid's counts and passes them to the model; it moves neither photos nor cards, so
// replaceItems has to follow. The photo count comes from the model and includes photos that have
// no card yet.
void CImgViewSelectPos::relocateItems()
{
    CQLTImageModel* model = Model();
    if (!model)
        return;
    const int n = model->getImgaeCount();
    const QSizeF cell = cellSize();
    switch (model->getMergeDir()) {
    case kVertical:
        _colsCount = 1;
        _rowsCount = n;
        break;
    case kTile: {
        // At least twice as wide and high as there are photos, so that a photo can be dragged
        // into an empty cell on every side.
        const QPointF last = model->getMaxCell();
        // The largest of three needs wins. With 3 photos, a view 1000 wide and cards 200 wide, 5
        // columns fit but twice the photos is 6, so there are 6, or more if a photo already lies
        // further right.
        _colsCount = std::max({CellsIn(width(), cell.width()), 2 * n, int(last.x()) + 1});
        _rowsCount = std::max({CellsIn(height(), cell.height()), 2 * n, int(last.y()) + 1});
        _tileSize = model->calcTileDimension();
        break;
    }
    case kHorizontal:
    case kRing:
    default:
        _colsCount = n;
        _rowsCount = 1;
        break;
    }
    // Columns travel as x and rows as y.
    model->setTileSize(QPointF(_colsCount, _rowsCount));
}

// One margin lies on each side of the grid: three columns of 200 need 600 plus two margins.
QSizeF CImgViewSelectPos::calcViewSize() const
{
    if (_itemArray.isEmpty())
        return QSizeF(2 * kMargin, 2 * kMargin);
    const QSizeF cell = cellSize();
    return QSizeF(_colsCount * cell.width() + 2 * kMargin, _rowsCount * cell.height() + 2 * kMargin);
}

// The parent's size counts as the visible area, since this view itself may be much larger than
// what is shown.
QSizeF CImgViewSelectPos::visibleSize() const
{
    return parentWidget() ? QSizeF(parentWidget()->size()) : QSizeF(size());
}

// The grid is far larger than its photos, so that a photo can be dragged into an empty cell on
// every side; centring the grid can leave the photos' first row above the view once they are
// taller than it. The grid rests centred on its photos instead, and where they do not fit, on
// their first row and column.
QPointF CImgViewSelectPos::gridRestingPoint(const QSize& shown) const
{
    // The union of the card frames, in this view's coordinates.
    QRect photos;
    for (const CQLTSelectItemView* item : _itemArray)
        photos |= item->geometry();
    // Without cards there is nothing to rest on, so the middle of the view is used.
    if (photos.isEmpty())
        return QPointF((width() - shown.width()) * 0.5, (height() - shown.height()) * 0.5);
    // Photos starting at 700 with a length of 400 in a shown length of 1000 give 700 - 300 = 400,
    // which leaves 300 free on both sides. The result can be negative for photos near the edge; it
    // is not clamped here.
    const auto axis = [](int first, int length, int shownLength) {
        return length + 2 * kMargin <= shownLength ? first + (length - shownLength) / 2.0 : double(first - kMargin);
    };
    return QPointF(axis(photos.left(), photos.width(), shown.width()), axis(photos.top(), photos.height(), shown.height()));
}

// The view is resized before the cards are placed, because a row or column is centred by the
// view's new height or width. The view is at least as large as the visible area, so a small grid
// still fills it.
void CImgViewSelectPos::replaceItems()
{
    const QSizeF content = calcViewSize();
    const QSizeF visible = visibleSize();
    resize(int(std::max(visible.width(), content.width())), int(std::max(visible.height(), content.height())));
    replaceItems_Sub();
}

// A row is centred vertically and a column horizontally, while tiles stay exactly on their cells,
// where the insert marker expects them. A card 200 high in a row 600 high gets y = 200.
void CImgViewSelectPos::replaceItems_Sub()
{
    const int direction = Direction();
    for (CQLTSelectItemView* item : _itemArray) {
        const CQLTImage* image = item->getQLTImage();
        if (!image)
            continue;
        const QPointF cell = image->getItemPos();
        const int w = item->width(), h = item->height();
        QPointF origin(w * cell.x() + kMargin, h * cell.y() + kMargin);
        if (direction == kHorizontal || direction == kRing)
            origin.setY((height() - h) * 0.5);
        else if (direction == kVertical)
            origin.setX((width() - w) * 0.5);
        item->move(origin.toPoint());
    }
}

// Moves the photos of a tile layout towards the middle of the enlarged grid, which leaves empty
// cells around them to drag into. relocateItems runs first because the shift needs its counts.
void CImgViewSelectPos::relocateItemsForStitchAssistMode()
{
    CQLTImageModel* model = Model();
    if (!model)
        return;
    relocateItems();
    if (model->getMergeDir() == kTile) {
        const QPointF first = model->getMinCell(), last = model->getMaxCell();
        const int w = int(last.x() - first.x()) + 1, h = int(last.y() - first.y()) + 1;
        // Integer division keeps the shift to whole cells, since cards are looked up by equal
        // cells. With 8 columns and photos in columns 0 to 2 the shift is (8 - 3) / 2 = 2, and
        // they end in columns 2 to 4.
        const QPointF shift((_colsCount - w) / 2, (_rowsCount - h) / 2);
        for (CQLTImage* image : model->images())
            image->setItemPos(image->getItemPos() + shift);
    }
    replaceItems();
}

void CImgViewSelectPos::setZoomRateAll(int zoomRate)
{
    for (CQLTSelectItemView* item : _itemArray) {
        item->setZoomRate(zoomRate);
        item->update();
    }
}

void CImgViewSelectPos::setCoefficientAll(const qlt_SFraction& coefficient)
{
    for (CQLTSelectItemView* item : _itemArray) {
        item->setCoefficient(coefficient);
        item->update();
    }
}

// Turns all cards with a photo, or just the selected ones. A status update is posted for each card
// turned, so none goes out if nothing qualifies.
void CImgViewSelectPos::setRotateRate(float angle, bool all)
{
    for (CQLTSelectItemView* item : _itemArray) {
        const CQLTImage* image = item->getQLTImage();
        if (!image || (!all && !image->isSelected()))
            continue;
        item->setRotateImage(angle);
        item->update();
        PostNotification(platform::notify::kUpdateStatus, this);
    }
}

// Takes the card off the list, deletes it and then has the model delete the photo. The photo
// pointer is read first, as the card is gone afterwards. The list changes and the grid is not laid
// out again, so callers loop over a copy and place the cards themselves.
void CImgViewSelectPos::removeItem(CQLTSelectItemView* item)
{
    _itemArray.removeOne(item);
    CQLTImage* image = item->getQLTImage();
    // The card goes before its photo, so that nothing draws a released photo.
    delete item;
    if (image && Model())
        Model()->deleteImage(image);
}

void CImgViewSelectPos::deleteSelectedItems()
{
    // Over a copy: every selected card goes, whatever the removals do to the list.
    const QList<CQLTSelectItemView*> items = _itemArray;
    for (CQLTSelectItemView* item : items) {
        if (item->getQLTImage() && item->getQLTImage()->isSelected())
            removeItem(item);
    }
    relocateItems();
    replaceItems();
}

void CImgViewSelectPos::deleteAllItems()
{
    const QList<CQLTSelectItemView*> items = _itemArray;
    for (CQLTSelectItemView* item : items)
        removeItem(item);
    relocateItems();
    replaceItems();
}

// Selection and queries ----------------------------------------------------------------------------

void CImgViewSelectPos::setSelectAll(bool selected)
{
    // Selects through the model, so photos without a card are included, whereas selectedItemCount
    // counts cards.
    if (!Model())
        return;
    for (CQLTImage* image : Model()->images())
        image->setSelect(selected);
}

int CImgViewSelectPos::selectedItemCount() const
{
    return int(std::count_if(_itemArray.begin(), _itemArray.end(), [](const CQLTSelectItemView* item) {
        return item->getQLTImage() && item->getQLTImage()->isSelected();
    }));
}

// The size shared by all selected photos, or 0 by 0 if none is selected or they differ. Two photos
// of 4000 by 3000 give that size; adding one of 3000 by 4000 gives 0 by 0.
QSizeF CImgViewSelectPos::getSelectedImageSize() const
{
    QSizeF common;
    bool any = false;
    for (const CQLTSelectItemView* item : _itemArray) {
        const CQLTImage* image = item->getQLTImage();
        if (!image || !image->isSelected())
            continue;
        const QSizeF size = image->getOriginalRotateImageSize();
        if (any && size != common)
            return QSizeF(0, 0);
        common = size;
        any = true;
    }
    return any ? common : QSizeF(0, 0);
}

// If two photos hold the same cell, the card added first is returned.
CQLTSelectItemView* CImgViewSelectPos::getItemView(const QPointF& cell) const
{
    for (CQLTSelectItemView* item : _itemArray) {
        if (item->getQLTImage() && item->getQLTImage()->getItemPos() == cell)
            return item;
    }
    return nullptr;
}

void CImgViewSelectPos::mousePressEvent(QMouseEvent*)
{
    PostNotification(platform::notify::kUnSelectAllItems, this);
}

void CImgViewSelectPos::updateMouseCursor()
{
    const bool over = std::any_of(_itemArray.begin(), _itemArray.end(),
                                  [](const CQLTSelectItemView* item) { return item->isOnMouse(); });
    setCursor(over ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

void CImgViewSelectPos::deleteTrackingRectAll()
{
    for (CQLTSelectItemView* item : _itemArray)
        item->deleteTrackingRect();
}

bool CImgViewSelectPos::askResetStitching()
{
    return AskResetStitching();
}

// Drawing -------------------------------------------------------------------------------------------

void CImgViewSelectPos::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(0x8a, 0x93, 0x9e));
    if (_dragging) {
        // The drop frame runs along what the scroll view shows of the view.
        const QRect visible = visibleRegion().boundingRect();
        painter.setPen(QPen(QColor(0, 255, 0), 2));
        painter.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on the line, so moving the line in by 1 keeps its full
        // width visible.
        painter.drawRect(QRectF(visible).adjusted(1, 1, -1, -1));
    }
}

// Insert marker -----------------------------------------------------------------------------------

QRectF CImgViewSelectPos::getInsertRectForTile(const QPointF& m)
{
    // Picks the last column and row that begin before the mouse and marks that whole cell,
    // occupied or not. Positions before the grid give column or row 0, those beyond it the last
    // one. With cells 200 wide, a mouse 450 past the margin is in column 2, which begins at 400.
    const QSizeF cell = cellSize();
    int column = 0, row = 0;
    for (int i = 0; i < _colsCount; ++i) {
        if (m.x() > cell.width() * i + kMargin)
            column = i;
    }
    for (int j = 0; j < _rowsCount; ++j) {
        if (m.y() > cell.height() * j + kMargin)
            row = j;
    }
    _insertPos = QPointF(column, row);
    return QRectF(cell.width() * column + kMargin, cell.height() * row + kMargin, cell.width(), cell.height());
}

// Returns the marker's frame and, as a side effect, stores the matching cell in _insertPos for the
// drop. For cards at x = 10, 210 and 410, each 200 wide, a mouse at 300 gives cell (1, 0) and a
// bar at 209; a mouse at 650 gives cell (3, 0) and a bar at 610.
QRectF CImgViewSelectPos::getInsertRect(const QPointF& m)
{
    const int direction = Direction();
    if (direction == kTile)
        return getInsertRectForTile(m);
    // This stays in force when the mouse lies before the first card or there are no cards: the
    // drop goes to the start and the marker is empty.
    _insertPos = QPointF(0, 0);
    QRectF marker(0, 0, 0, 0);
    const int count = _rowsCount * _colsCount;
    // The bar stands before the last card whose leading edge lies before the mouse, or after the
    // last card when the mouse is past it.
    for (int r = 0; r < _rowsCount; ++r) {
        for (int c = 0; c < _colsCount; ++c) {
            const CQLTSelectItemView* item = getItemView(QPointF(c, r));
            if (!item)
                continue;
            const QRectF f = item->geometry();
            if (direction == kVertical) {
                if (m.y() > f.y()) {
                    _insertPos = QPointF(c, r);
                    marker = QRectF(f.x(), f.y() - 1, f.width(), 2);
                    // A column has one card per row, so the cell count equals the row count and
                    // this test finds the bottom card; the test on c below does the same for a
                    // row.
                    if (r == count - 1 && m.y() > f.y() + f.height()) {
                        _insertPos = QPointF(c, r + 1);
                        marker = QRectF(f.x(), f.y() + f.height(), f.width(), 2);
                    }
                }
            } else if (m.x() > f.x()) {
                _insertPos = QPointF(c, r);
                marker = QRectF(f.x() - 1, f.y(), 2, f.height());
                if (c == count - 1 && m.x() > f.x() + f.width()) {
                    _insertPos = QPointF(c + 1, r);
                    marker = QRectF(f.x() + f.width(), f.y(), 2, f.height());
                }
            }
        }
    }
    return marker;
}

// Drag and drop -------------------------------------------------------------------------------------

CImgViewSelectPos::DragKind CImgViewSelectPos::kindOf(const QString& format)
{
    if (format == QLatin1String(kItemPasteType))
        return kItemKind;
    if (format == QLatin1String(kFileNamesPasteType))
        return kFileNamesKind;
    if (format == QLatin1String(kMetPasteType))
        return kMetKind;
    return kNoKind;
}

// Decides how a drag is treated while it enters and moves; the order of the formats matters if the
// data carries several known ones.
CImgViewSelectPos::DragKind CImgViewSelectPos::firstKind(const QMimeData* data)
{
    for (const QString& format : data->formats()) {
        if (const DragKind kind = kindOf(format); kind != kNoKind)
            return kind;
    }
    return kNoKind;
}

// Decides how the drop itself is treated: the last known format in the data wins.
CImgViewSelectPos::DragKind CImgViewSelectPos::lastKind(const QMimeData* data)
{
    DragKind last = kNoKind;
    for (const QString& format : data->formats()) {
        if (const DragKind kind = kindOf(format); kind != kNoKind)
            last = kind;
    }
    return last;
}

QStringList CImgViewSelectPos::pathsOf(const QMimeData* data, DragKind kind)
{
    QStringList paths;
    if (kind == kFileNamesKind) {
        // Only local files can be opened; other addresses are skipped like missing files.
        for (const QUrl& url : data->urls())
            paths << (url.isLocalFile() ? url.toLocalFile() : QString());
    } else if (kind == kMetKind) {
        const platform::PropertyListResult list = platform::ReadPropertyList(data->data(kMetPasteType));
        // A value that is not a list converts to an empty one, so such data yields no paths.
        for (const QVariant& entry : list.value.toList())
            paths << entry.toString();
    }
    return paths;
}

// Turns the drop frame on if at least one dragged path is an existing file. A drag of a card gets
// no frame.
Qt::DropAction CImgViewSelectPos::draggingEntered(const QMimeData* data)
{
    Qt::DropAction answer = Qt::IgnoreAction;
    const DragKind kind = firstKind(data);
    if (kind == kFileNamesKind || kind == kMetKind) {
        const QStringList paths = pathsOf(data, kind);
        if (std::any_of(paths.begin(), paths.end(), IsRegularFile)) {
            _dragging = true;
            answer = Qt::CopyAction;
        }
    }
    QWidget::update();
    return answer;
}

Qt::DropAction CImgViewSelectPos::draggingUpdated(const QMimeData* data, const QPointF& where)
{
    const bool internal = firstKind(data) == kItemKind;
    if (internal)
        setCursor(Qt::ClosedHandCursor);
    // Also stores the insert position that the drop will use, so it has to run on every move.
    const QRectF marker = getInsertRect(where);
    // The marker is created on the first move and reused until the drag ends. A child made after
    // its parent is visible stays hidden until it is shown explicitly.
    if (!_insertView) {
        _insertView = new CInsertView(this);
        _insertView->show();
    }
    _insertView->setGeometry(marker.toRect());
    _insertView->raise();
    QWidget::update();
    // Photo files are opened, never moved: answering a move would let a file manager delete them.
    return internal ? Qt::MoveAction : Qt::CopyAction;
}

void CImgViewSelectPos::removeInsertView()
{
    delete _insertView;
    _insertView = nullptr;
}

void CImgViewSelectPos::draggingExited()
{
    _dragging = false;
    removeInsertView();
    QWidget::update();
}

// Ends the drag display before asking about the reset, so that neither frame nor marker stays on
// screen behind the question. A refusal leaves the photos as they were.
bool CImgViewSelectPos::performDragOperation(const QMimeData* data)
{
    _dragging = false;
    removeInsertView();
    if (!askResetStitching())
        return false;
    CQLTImageModel* model = Model();
    const DragKind kind = lastKind(data);
    bool result = false;
    if (kind == kItemKind && model) {
        // Needs both ends of the move: the target stored by the last drag movement and the cell
        // that draggingItems stored when the drag began.
        model->moveImage(_insertPos, _draggingCell);
        // The photos keep the cells the move gave them; arranging them again could undo it.
        setForm(model->getMergeDir(), false);
        result = true;
    } else if ((kind == kFileNamesKind || kind == kMetKind) && model) {
        result = loadDroppedFiles(pathsOf(data, kind));
    }
    QWidget::update();
    return result;
}

bool CImgViewSelectPos::loadDroppedFiles(const QStringList& paths)
{
    CQLTImageModel* model = Model();
    _dragMode = true;
    // A running copy: addQLTItem advances it by one cell for each card, so three files dropped at
    // (2, 0) in a row take columns 2, 3 and 4.
    _dragInsertPos = _insertPos;
    const bool result = LoadPhotosWithProgress(paths, {.deferAlerts = true, .skipNonFiles = true});
    // The controller adds the new cards now, from the drop cell on, since the drop is still in
    // progress.
    PostNotification(platform::notify::kUpdateImageList, this);
    model->try_relocate_by_stitch_assist_mode();
    PostNotification(platform::notify::kUpdateMergeDir, this);
    PostNotification(platform::notify::kShowGuidance, this);
    model->check_enable_to_stitch(true);
    // Drop mode has to last until the cards have been added, and has to end here so that later
    // additions go after the last card again.
    _dragMode = false;
    return result;
}

void CImgViewSelectPos::dragEnterEvent(QDragEnterEvent* event)
{
    // Once the entry is ignored, Qt sends this widget no moves or drop for the drag.
    if (firstKind(event->mimeData()) == kNoKind) {
        event->ignore();
        return;
    }
    // Every drag of ours is followed while it moves, whatever its entry answered.
    draggingEntered(event->mimeData());
    // The chosen action holds because accept keeps it, whereas acceptProposedAction would restore
    // the one proposed by the source.
    event->setDropAction(firstKind(event->mimeData()) == kItemKind ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
}

void CImgViewSelectPos::dragMoveEvent(QDragMoveEvent* event)
{
    event->setDropAction(draggingUpdated(event->mimeData(), event->position()));
    event->accept();
}

void CImgViewSelectPos::dragLeaveEvent(QDragLeaveEvent*)
{
    draggingExited();
}

void CImgViewSelectPos::dropEvent(QDropEvent* event)
{
    const bool internal = lastKind(event->mimeData()) == kItemKind;
    if (performDragOperation(event->mimeData())) {
        event->setDropAction(internal ? Qt::MoveAction : Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// Starting a drag of the selected cards ------------------------------------------------------------

void CImgViewSelectPos::calcDraggImageSize(QSizeF* size, QPointF* firstCell) const
{
    // Finds the box around the selected cards that are at least partly in sight, and its smallest
    // column and row. These can come from different cards: (2, 0) and (0, 1) give (0, 0). With no
    // such card the size is 0 by 0, since all four edges stay equal.
    double left = -1, top = -1, right = -1, bottom = -1;
    QPointF first(0, 0);
    bool any = false;
    for (const CQLTSelectItemView* item : _itemArray) {
        const CQLTImage* image = item->getQLTImage();
        if (!image || !image->isSelected() || item->visibleRegion().isEmpty())
            continue;
        // In QRectF the right edge is left plus width; in QRect it is one less, which would make
        // the picture a pixel too small.
        const QRectF f = QRectF(item->geometry());
        const QPointF cell = image->getItemPos();
        if (!any || f.left() < left) {
            left = f.left();
            first.setX(cell.x());
        }
        if (!any || f.top() < top) {
            top = f.top();
            first.setY(cell.y());
        }
        if (!any || f.right() > right)
            right = f.right();
        if (!any || f.bottom() > bottom)
            bottom = f.bottom();
        any = true;
    }
    *size = QSizeF(right - left, bottom - top);
    *firstCell = first;
}

// Draws the selected cards half transparent into one picture and starts the drag from the card
// that is being dragged.
void CImgViewSelectPos::draggingItems(const platform::Notification& notification)
{
    QSizeF size;
    QPointF first;
    calcDraggImageSize(&size, &first);
    const QSizeF cell = cellSize();
    CQLTSelectItemView* source = nullptr;
    QPoint position;
    if (size.width() > 0 && size.height() > 0 && !cell.isEmpty()) {
        QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setOpacity(0.5);
        for (CQLTSelectItemView* item : _itemArray) {
            const CQLTImage* photo = item->getQLTImage();
            // The same cards have to be skipped here as in calcDraggImageSize, or some would be
            // drawn outside the picture.
            if (!photo || !photo->isSelected() || item->visibleRegion().isEmpty())
                continue;
            // The distance in cells from the picture's corner. If the first cell is (1, 0) and the
            // dragged card is at (2, 0) with cells 200 wide, the card is drawn at x = 200 and the
            // picture starts at -200 relative to the card.
            const QPointF d = photo->getItemPos() - first;
            painter.drawImage(QPointF(d.x() * cell.width(), d.y() * cell.height()), item->getDraggingImage());
            if (item->isDragging()) {
                source = item;
                _draggingCell = photo->getItemPos();
                // Where the picture lies relative to the card that started the drag.
                position = QPoint(int(-d.x() * cell.width()), int(-d.y() * cell.height()));
            }
        }
        // The painter has to finish before the image is handed on.
        painter.end();
        if (source)
            source->draggingItem(image, position, notification);
    }
    // The flags are cleared even if no drag was started, so that no card still counts as dragged
    // next time.
    for (CQLTSelectItemView* item : _itemArray)
        item->resetDragging();
}
