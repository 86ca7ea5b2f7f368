/*
 * Turns the current model's stitch list into a row, column or grid of card widgets and keeps them
 * placed when the view is laid out again. setupItems discards the old cards, makes new ones and
 * ends in relocateItems, which takes the view's size from calcViewSize and then moves the cards.
 * These steps share _itemArray, whose order is the order along a row or column, and read the merge
 * direction from the model afresh. Zoom and coefficient changes only reach the existing cards and
 * repaint them, so positions stay as they were until relocateItems runs.
 */
#include "CImgViewStitch.h"

#include "CQLStitchCntr.h"
#include "CQLTStitchItemView.h"
#include "CQLTStitchResultView.h"
#include "model/CQLTImage.h"
#include "model/CQLTImageModel.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kMargin = 12;
// Direction 3 is laid out like a row, but with one extra card in front until a merge begins.
constexpr int kFullCircle = 3;

CQLTImageModel* Model()
{
    return CQLTImageModel::GetCurrent();
}

}  // namespace

CImgViewStitch::CImgViewStitch(QWidget* parent) : QWidget(parent) {}

// Gives the columns in x and the rows in y. The model is used without a test here, so callers must
// have checked that there is one.
QPointF CImgViewStitch::gridOfCards() const
{
    // Before a merge the photographs lie as arranged, in the rectangle they fill.
    CQLTImageModel* model = Model();
    return model->isStitched() ? model->calcTileDimensionAfterStitch() : CQLStitchCntr::gridOfArrangement(*model);
}

void CImgViewStitch::removeAllItems()
{
    // A card may be what started the rebuild (a marker's click): each goes once its events are done.
    while (!_itemArray.isEmpty()) {
        CQLTItemView* item = _itemArray.takeLast();
        // Deletion waits for the event loop, so the old card is hidden now or it would show among
        // the new ones.
        item->hide();
        item->deleteLater();
    }
}

// The card belongs to the view given as its parent; _itemArray only refers to it.
void CImgViewStitch::addItem(CQLTItemView* item, CQLTImage* image, const qlt_SFraction& coefficient)
{
    _itemArray.append(item);
    item->setQLTImage(image);
    item->setZoomRate(_zoomRate);
    item->setCoefficient(coefficient);
    item->update();
    // A child made after its parent is on screen stays hidden until it is shown explicitly.
    item->show();
}

void CImgViewStitch::setupItems()
{
    removeAllItems();
    CQLTImageModel* model = Model();
    if (!model)
        return;
    const QList<CQLTImage*> list = model->getStitchImageList();
    const qlt_SFraction coefficient{int(model->getMiddleSize().width()), model->getMaxImageLength()};
    // The circle's closing neighbour shows ahead of the first photograph until a merge begins.
    if (model->getMergeDir() == kFullCircle && !model->isStitched() && !list.isEmpty())
        addItem(new CQLTStitchItemView(this), list.last(), coefficient);
    // Photographs A, B and C of an unmerged full circle end up as the cards C, A, B, C, so the
    // last image has two cards.
    for (CQLTImage* image : list) {
        if (image->isStitched())
            addItem(new CQLTStitchResultView(this), image, coefficient);
        else
            addItem(new CQLTStitchItemView(this), image, coefficient);
    }
    relocateItems();
    update();
}

// Takes every card to be as large as the first and adds the margin on both sides. Three cards of
// 100 by 80 want 324 by 104 as a row and 124 by 264 as a column.
QSizeF CImgViewStitch::calcViewSize() const
{
    if (_itemArray.isEmpty() || !Model())
        return QSizeF(2 * kMargin, 2 * kMargin);
    const QSize card = _itemArray.first()->size();
    const int n = int(_itemArray.size());
    switch (Model()->getMergeDir()) {
    case 1: return QSizeF(card.width() + 2 * kMargin, n * card.height() + 2 * kMargin);
    case 2: {
        const QPointF grid = gridOfCards();
        return QSizeF(grid.x() * card.width() + 2 * kMargin, grid.y() * card.height() + 2 * kMargin);
    }
    default: return QSizeF(n * card.width() + 2 * kMargin, card.height() + 2 * kMargin);
    }
}

void CImgViewStitch::relocateItems()
{
    const QSizeF wanted = calcViewSize();
    const QSize visible = parentWidget() ? parentWidget()->size() : size();
    // The view never gets smaller than its parent, so its background covers the visible area: 324
    // wanted in a parent 600 wide gives 600.
    resize(std::max(int(wanted.width()), visible.width()), std::max(int(wanted.height()), visible.height()));
    CQLTImageModel* model = Model();
    if (!model)
        return;
    const int mergeDir = model->getMergeDir();
    const QPointF grid = gridOfCards();
    const QPointF minCell = model->getMinCell();
    // The leading edge of the next card. Rows and columns start at the margin and are centred only
    // across their direction.
    int along = kMargin;
    for (CQLTItemView* item : _itemArray) {
        const QSize card = item->size();
        switch (mergeDir) {
        case 1:
            item->move((width() - card.width()) / 2, along);
            along += card.height();
            break;
        case 2: {
            // Centres the whole grid: three columns of 100 in a view 600 wide start at 150.
            const int ox = int((width() - card.width() * grid.x()) / 2);
            const int oy = int((height() - card.height() * grid.y()) / 2);
            if (item->isStitched()) {
                item->move(ox, oy);
            } else if (item->getQLTImage()) {
                // Cells count from the model's minimum cell. With cell x 2, minimum 1, cards 100
                // wide and the grid starting at 150, the card goes to 250.
                const QPointF cell = item->getQLTImage()->getItemPos();
                item->move(int((cell.x() - minCell.x()) * card.width()) + ox,
                           int((cell.y() - minCell.y()) * card.height()) + oy);
            }
            break;
        }
        default:
            item->move(along, (height() - card.height()) / 2);
            along += card.width();
            break;
        }
        if (auto* result = dynamic_cast<CQLTStitchResultView*>(item))
            result->createJointView();
    }
}

// The rate is also kept for the cards that a later setupItems makes.
void CImgViewStitch::setZoomRateAll(int zoomRate)
{
    _zoomRate = zoomRate;
    for (CQLTItemView* item : _itemArray) {
        item->setZoomRate(zoomRate);
        item->update();
    }
}

void CImgViewStitch::setCoefficientAll(const qlt_SFraction& coefficient)
{
    for (CQLTItemView* item : _itemArray) {
        item->setCoefficient(coefficient);
        item->update();
    }
}

void CImgViewStitch::deleteJointTrackingRect()
{
    // The cast picks out the merged cards; photographs' cards are passed over.
    for (CQLTItemView* item : _itemArray) {
        if (auto* result = dynamic_cast<CQLTStitchResultView*>(item))
            result->deleteJointTrackingRect();
    }
}

void CImgViewStitch::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(0x8a, 0x93, 0x9e));
    CQLTImageModel* model = Model();
    // Apart from the empty-list test, which guards first() below, these are the conditions under
    // which setupItems puts the repeated card in front.
    if (_itemArray.isEmpty() || !model || model->getMergeDir() != kFullCircle || model->isStitched())
        return;
    // The mark between the repeated last photograph and the first.
    QPen dashed(Qt::black, 1, Qt::CustomDashLine, Qt::FlatCap);
    dashed.setDashPattern({1, 1});
    painter.setPen(dashed);
    // The right edge of the front card, since relocateItems starts the row at the margin: a card
    // 100 wide puts the line at 112.
    const int x = kMargin + _itemArray.first()->width();
    painter.drawLine(x, 0, x, event->rect().bottom());
}

