// The document view of the arrange phase: one card per photograph on a grid of cells whose shape
// follows the merge direction (a row, a column or a tile), the selection, and the drop target of
// the phase: photo files dragged in from outside are opened and inserted where they fall, and
// photos dragged inside the grid move there. While a drag is over it, an insert marker shows
// where the drop goes. y grows downwards: row 0 is at the top.
#pragma once

#include "model/QLTypes.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QWidget>

#include "CInsertView.h"
#include "ParentResizeWatcher.h"
class CQLTImage;
class CQLTSelectItemView;
class QMimeData;

namespace platform {
struct Notification;
}

class CImgViewSelectPos : public QWidget {
public:
    // The types a drag may carry: the platform's file names (file URLs), a move of this grid's
    // own cards, and file names in a property list as other applications may offer them.
    static constexpr char kItemPasteType[] = "PasteType_QLT_ITEM";
    static constexpr char kMetPasteType[] = "PasteType_QLT_MET";
    static constexpr char kFileNamesPasteType[] = "text/uri-list";
    // The margin around the grid.
    static constexpr int kMargin = 12;

    explicit CImgViewSelectPos(QWidget* parent = nullptr);

    // Grid and items.
    void addQLTItem(CQLTImage* image, const qlt_SFraction& coefficient, int zoomRate);
    bool isExist(const CQLTImage* image) const;
    void setForm(int direction, bool relocate);
    void relocateItems();
    void replaceItems();
    void replaceItems_Sub();
    QSizeF calcViewSize() const;
    // Where a scroll view showing `shown` of the grid rests: on the photos (see the .cpp).
    QPointF gridRestingPoint(const QSize& shown) const;
    void relocateItemsForStitchAssistMode();
    void setZoomRateAll(int zoomRate);
    void setCoefficientAll(const qlt_SFraction& coefficient);
    void setRotateRate(float angle, bool all);
    void deleteSelectedItems();
    void deleteAllItems();

    // Selection and queries.
    void setSelectAll(bool selected);
    int selectedItemCount() const;
    bool getFocusImageFlag() const { return selectedItemCount() > 0; }
    QSizeF getSelectedImageSize() const;
    CQLTSelectItemView* getItemView(const QPointF& cell) const;
    const QList<CQLTSelectItemView*>& items() const { return _itemArray; }
    void updateMouseCursor();
    void deleteTrackingRectAll();
    bool askResetStitching();
    int rowsCount() const { return _rowsCount; }
    int colsCount() const { return _colsCount; }
    QSizeF cellSize() const;

    // Drag and drop. The Qt events call these; `where` is in the view's coordinates.
    Qt::DropAction draggingEntered(const QMimeData* data);
    Qt::DropAction draggingUpdated(const QMimeData* data, const QPointF& where);
    void draggingExited();
    bool performDragOperation(const QMimeData* data);
    QRectF getInsertRect(const QPointF& mouse);
    QRectF getInsertRectForTile(const QPointF& mouse);
    QPointF insertPos() const { return _insertPos; }
    CInsertView* insertView() const { return _insertView; }
    bool isShowingDropFrame() const { return _dragging; }
    // Starts dragging the selected cards (the "draggingStart" notification of a card).
    void draggingItems(const platform::Notification& notification);
    void calcDraggImageSize(QSizeF* size, QPointF* firstCell) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum DragKind { kNoKind = 0, kItemKind = 1, kFileNamesKind = 2, kMetKind = 3 };
    static DragKind kindOf(const QString& format);
    static DragKind firstKind(const QMimeData* data);
    static DragKind lastKind(const QMimeData* data);
    static QStringList pathsOf(const QMimeData* data, DragKind kind);
    // The size the clip view shows, which the view fills at least.
    QSizeF visibleSize() const;
    QPointF lastShownCell() const;
    CQLTImage* shownImageAt(const QPointF& cell) const;
    void removeInsertView();
    void removeItem(CQLTSelectItemView* item);
    bool loadDroppedFiles(const QStringList& paths);

    QList<CQLTSelectItemView*> _itemArray;  // children of the view
    bool _dragging = false;
    int _rowsCount = 0;
    int _colsCount = 0;
    QPointF _tileSize;
    QPointer<CInsertView> _insertView;
    QPointF _insertPos;
    QPointF _draggingCell;
    QPointF _dragInsertPos;
    bool _dragMode = false;
    ParentResizeWatcher m_parentResize{this, [this] {
        relocateItems();
        replaceItems();
    }};
};
