/*
 * Shows the card of a stitched result on a plain background and keeps it centred. setupItems()
 * builds the card from the current model, and relocateItems() sizes this widget and places the
 * card. An event filter, moved along whenever the parent changes, runs relocateItems() again when
 * the parent is resized. The zoom rate is stored even without a card, so that the next card starts
 * with it.
 */
#include "CImgViewSave.h"

#include "CQLTSaveItemView.h"
#include "model/CQLTImageModel.h"

#include <QPaintEvent>
#include <QPainter>

namespace {
// The least margin around the card, each side.
constexpr int kMargin = 12;
const QColor kPhaseBackground(0x8a, 0x93, 0x9e);
}  // namespace

CImgViewSave::CImgViewSave(QWidget* parent) : QWidget(parent) {}

CImgViewSave::~CImgViewSave() = default;

QSize CImgViewSave::visibleSize() const
{
    // The document view sits in the viewport of the phase's scroll view.
    const QWidget* viewport = parentWidget();
    return viewport ? viewport->size() : size();
}

void CImgViewSave::initializeView()
{
    delete _saveView;
    _saveView = nullptr;
}

void CImgViewSave::setupItems()
{
    CQLTImageModel* model = CQLTImageModel::GetCurrent();
    if (!model || !model->isStitched())
        return;
    resize(visibleSize());
    initializeView();
    const qlt_SFraction coefficient{int(model->getMiddleSize().width()), model->getMaxImageLength()};
    for (CQLTImage* image : model->getStitchImageList()) {
        // Each pass replaces the card of the pass before, so the last image of the list is the one
        // that stays.
        delete _saveView;
        _saveView = new CQLTSaveItemView(this);
        _saveView->setQLTImage(image);
        _saveView->setCoefficient(coefficient);
        _saveView->setZoomRate(_zoomRate);
        _saveView->update();
        _saveView->show();
    }
    relocateItems();
}

void CImgViewSave::setZoomRate(int zoom)
{
    _zoomRate = zoom;
    if (_saveView) {
        _saveView->setZoomRate(zoom);
        _saveView->update();
    }
}

void CImgViewSave::relocateItems()
{
    if (!_saveView) {
        resize(visibleSize());
        return;
    }
    const QSize visible = visibleSize(), item = _saveView->size();
    // A card 900 wide in a viewport of 800 gives w = 924 and x = 12; a card 300 wide gives w = 800
    // and x = 250.
    const int w = std::max(visible.width(), item.width() + 2 * kMargin);
    const int h = std::max(visible.height(), item.height() + 2 * kMargin);
    resize(w, h);
    _saveView->move((w - item.width()) / 2, (h - item.height()) / 2);
}

void CImgViewSave::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), kPhaseBackground);
}

bool CImgViewSave::event(QEvent* event)
{
    // At this event parentWidget() is still the old parent; at ParentChange it is the new one.
    if (event->type() == QEvent::ParentAboutToChange && parentWidget())
        parentWidget()->removeEventFilter(this);
    if (event->type() == QEvent::ParentChange && parentWidget())
        parentWidget()->installEventFilter(this);
    return QWidget::event(event);
}

bool CImgViewSave::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        relocateItems();
    return QWidget::eventFilter(watched, event);
}

void CImgViewSave::showHide(bool shown)
{
    if (_saveView)
        _saveView->setVisible(shown);
}

void CImgViewSave::deleteTrackingRect()
{
    if (_saveView)
        _saveView->deleteTrackingRect();
}
