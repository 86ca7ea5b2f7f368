/*
 * Gives the phases their common page, toolbar slots and zoom stepping. A derived controller hands
 * its document view to buildPage, which creates the toolbar and the scroll view, so that call
 * comes before the first button is placed. placeButton then fills the slots from the left. A zoom
 * click passes two virtual hooks: canZoom may refuse it, and zoomChanged runs after a step was
 * taken.
 */
#include "CQLPhaseCntr.h"

#include "CImgScrollView.h"
#include "CImgViews.h"
#include "controls/CQLTToolBarView.h"
#include "controls/CToolBarButton.h"
#include "dialogs/Help/HelpCntr.h"
#include "ui/Pictures.h"

#include <QResizeEvent>

namespace {

constexpr int kFirstButtonX = 8;
constexpr int kButtonStep = 76;

// The page keeps its toolbar across its top, as high as the base picture under it.
class PhasePage : public QWidget {
public:
    explicit PhasePage(CQLTToolBarView* toolbar) : m_toolbar(toolbar) {}

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        const int band = platform::ImageNamed("tab_base").height();
        m_toolbar->setGeometry(0, 0, width(), band > 0 ? band : 64);
        QWidget::resizeEvent(event);
    }

private:
    CQLTToolBarView* m_toolbar;
};

}  // namespace

constexpr int CZoomSteps::kRates[];

// The -1 after 200 ends the table: at index 4 the next entry is -1, so the step is refused and the
// index stays. From 25 at index 1 it moves to 50.
bool CZoomSteps::stepUp()
{
    if (kRates[m_index + 1] == -1)
        return false;
    ++m_index;
    return true;
}

bool CZoomSteps::stepDown()
{
    if (m_index <= 0)
        return false;
    --m_index;
    return true;
}

CQLPhaseCntr::CQLPhaseCntr() = default;
// The page is deleted here while it has no parent. Once it has one, the parent deletes it, and the
// QPointer reads null if that has already happened.
CQLPhaseCntr::~CQLPhaseCntr()
{
    if (m_page && !m_page->parent())
        delete m_page;
}

void CQLPhaseCntr::clickZoomUp()
{
    if (canZoom() && m_zoom.stepUp())
        zoomChanged();
}

void CQLPhaseCntr::clickZoomDown()
{
    if (canZoom() && m_zoom.stepDown())
        zoomChanged();
}

void CQLPhaseCntr::buildPage(QWidget* documentView)
{
    m_toolBarView = new CQLTToolBarView;
    auto* page = new PhasePage(m_toolBarView);
    m_page = page;
    m_toolBarView->setParent(page);
    m_scrollView = new CImgScrollView(page);
    m_documentView = documentView;
    // An empty image area fills what the scroll view shows and never scrolls; a view with
    // content of its own sizes itself.
    m_scrollView->setWidgetResizable(dynamic_cast<CPhaseDocumentView*>(documentView) != nullptr);
    m_scrollView->setWidget(documentView);
    m_nextButtonX = kFirstButtonX;
}

// Slots start at 8 and lie 76 apart whatever the button's width: the first three are at x 8, 84
// and 160.
void CQLPhaseCntr::placeButton(QWidget* button)
{
    button->setParent(m_toolBarView);
    const int band = platform::ImageNamed("tab_base").height();
    button->move(m_nextButtonX, std::max(0, (band - button->height()) / 2));
    m_nextButtonX += kButtonStep;
}

void CQLPhaseCntr::placeButtons(std::initializer_list<PlacedButton> buttons)
{
    for (const PlacedButton& placed : buttons) {
        placed.button->setTag(placed.tag);
        placeButton(placed.button);
        placed.button->setAction(placed.action);
    }
}

void CQLPhaseCntr::setFaces(std::initializer_list<ButtonFaces> buttons)
{
    for (const ButtonFaces& faces : buttons) {
        faces.button->setFacesFromPictureBase(faces.pictureBase);
        faces.button->setTitle(faces.title);
    }
}

QWidget* CQLPhaseCntr::window() const
{
    return m_page ? m_page->window() : nullptr;
}

void CQLPhaseCntr::clickHelp()
{
    HelpCntr::sharedHelpCntr()->showHelpWindowWithOuterWindow(window(), false);
}
