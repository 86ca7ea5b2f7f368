/*
 * Looks up the current phase in the image model and uses it to pick the scroll view and document
 * that the scrolling methods act on. Without a model, or in a phase other than 0 to 2, the lookups
 * give null and scrolling does nothing. A new phase area first resizes the scroll views that are
 * set, then brings the current document to a resting place that depends on the phase and merge
 * direction.
 */
#include "CImgListCtrl.h"

#include "CImgScrollView.h"
#include "CImgViewSelectPos.h"
#include "model/CQLTImageModel.h"
#include "ui/Pictures.h"

namespace {

CImgListCtrl* sImgListCtrl = nullptr;

int CurrentPhase()
{
    const CQLTImageModel* model = CQLTImageModel::GetCurrent();
    return model ? model->getPhase() : -1;
}

}  // namespace

CImgListCtrl::CImgListCtrl()
{
    sImgListCtrl = this;
}

CImgListCtrl::~CImgListCtrl()
{
    // An older object destroyed after a newer one was made must not clear the newer one's
    // registration.
    if (sImgListCtrl == this)
        sImgListCtrl = nullptr;
}

CImgListCtrl* CImgListCtrl::GetCurrent()
{
    return sImgListCtrl;
}

QWidget* CImgListCtrl::getImageView() const
{
    switch (CurrentPhase()) {
    case 0: return mSelectImgView;
    case 1: return mStitchImgView;
    case 2: return mSaveImgView;
    default: return nullptr;
    }
}

CImgScrollView* CImgListCtrl::getImgScrollView() const
{
    switch (CurrentPhase()) {
    case 0: return mSelectImgScrollView;
    case 1: return mStitchImgScrollView;
    case 2: return mSaveImgScrollView;
    default: return nullptr;
    }
}

void CImgListCtrl::setScrollViewRect(const QRectF& r)
{
    const int band = platform::ImageNamed("tab_base").height();
    // With an area 700 high and a strip of 30, the frame starts at 30 and is 670 high; an area
    // lower than the strip gives height 0, not a negative one.
    const QRect frame(0, band, int(r.width()), std::max(0, int(r.height()) - band));
    for (CImgScrollView* scroll : {mSelectImgScrollView, mStitchImgScrollView, mSaveImgScrollView}) {
        if (!scroll)
            continue;
        scroll->setGeometry(frame);
    }
    // Follows the new geometry because the resting place is worked out from the scroll view's
    // content size.
    if (CurrentPhase() == 2)
        adjustSaveViewScrollPosition();
    else
        adjustScrollPosition();
}

void CImgListCtrl::scrollTo(const QPointF& p)
{
    CImgScrollView* scroll = getImgScrollView();
    if (!scroll)
        return;
    if (p != scroll->documentVisibleOrigin())
        scroll->scrollPoint(p);
}

void CImgListCtrl::scrollToCenter()
{
    CImgScrollView* scroll = getImgScrollView();
    QWidget* document = getImageView();
    if (!scroll || !document)
        return;
    const QSizeF f = document->size(), c = scroll->contentSize();
    scrollTo(QPointF((f.width() - c.width()) * 0.5, (f.height() - c.height()) * 0.5));
}

void CImgListCtrl::adjustSaveViewScrollPosition()
{
    scrollToCenter();
}

void CImgListCtrl::adjustScrollPosition()
{
    CImgScrollView* scroll = getImgScrollView();
    QWidget* document = getImageView();
    const CQLTImageModel* model = CQLTImageModel::GetCurrent();
    if (!scroll || !document || !model)
        return;
    const QSizeF f = document->size(), c = scroll->contentSize();
    switch (model->getMergeDir()) {
    case 1:
        // The documents run downward here, so the far end of a column is its bottom.
        scrollTo(QPointF((f.width() - c.width()) * 0.5, f.height()));
        break;
    case 2:
        // Only the grid of phase 0 names its own resting point; any other document of this
        // direction rests at its left edge, centred vertically, like directions 0 and 3.
        if (auto* grid = dynamic_cast<CImgViewSelectPos*>(document); grid && CurrentPhase() == 0) {
            scrollTo(grid->gridRestingPoint(scroll->viewport()->size()));
            break;
        }
        [[fallthrough]];
    case 0:
    case 3:
        scrollTo(QPointF(0, (f.height() - c.height()) * 0.5));
        break;
    default:
        break;
    }
}
