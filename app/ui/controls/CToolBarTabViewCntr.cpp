/*
 * Moves the application between its three phases and keeps page, tabs and image model in step. A
 * click announces the change, switches the phase if that is allowed, works out anew which tabs are
 * enabled, sets the face states and then asks for guidance. The layout part works in y-up
 * rectangles and converts them only when a widget gets its geometry. The tab buttons and both
 * views must be assigned before setUpTabView, since they are used without a null check.
 */
#include "CToolBarTabViewCntr.h"

#include "common/PostNotification.h"
#include "common/YUpGeometry.h"
#include "CTabButton.h"
#include "CTabButtonView.h"
#include "CToolBarTabView.h"
#include "model/CQLTImageModel.h"
#include "ui/AlertService.h"
#include "ui/NotificationCenter.h"
#include "ui/NotificationNames.h"
#include "ui/Pictures.h"
#include "ui/StringsTable.h"

#include <QPainter>

// An index outside 0 to 2 gives null; the loops in this class stay within that range.
CTabButton* CToolBarTabViewCntr::tabButton(int index) const
{
    switch (index) {
    case 0: return mBtnSelectPos;
    case 1: return mBtnStitch;
    case 2: return mBtnSave;
    default: return nullptr;
    }
}

void CToolBarTabViewCntr::setUpTabView(const QSizeF& statusBarBox)
{
    mStatesBarHeight = float(statusBarBox.height());
    mTabViewMain->setTabBaseImage(platform::ImageNamed("tab_base"));
    mViewTabBtnField->setTabBtnBackImage(platform::ImageNamed("tab_back"));
    mViewTabBtnField->setTabHilightImage(platform::ImageNamed("tab_Hilited"));
    mViewTabBtnField->setTabBtnPushedImage(platform::ImageNamed("tab_Pushed"));
    mViewTabBtnField->setTabBtnFocusImage(platform::ImageNamed("tab_Focus"));
    mViewTabBtnField->setTabBtnEnableImage(platform::ImageNamed("tab_Enable"));
    mViewTabBtnField->setTabBtnEnable_LeftImage(platform::ImageNamed("tab_Enable_Left"));

    const char* names[] = {"SelectPos", "Stitch", "Save"};
    for (int index = 0; index < 3; ++index) {
        tabButton(index)->setTitleName(names[index]);
        tabButton(index)->setTextField();
    }
    // The widths are read only after the loop has given each button its title.
    mViewTabBtnField->setTabButton(mBtnSelectPos->getTextFieldWidth(), mBtnStitch->getTextFieldWidth(),
                                   mBtnSave->getTextFieldWidth());

    mBtnSelectPos->setButtonSelected(true);
    // Takes the normal click path, so listeners receive the phase-change notifications already
    // during setup.
    clickTabButton(mBtnSelectPos);

    tabBtnImageCreateAndSetting(CTabButtonView::kPushedFace, CTabButtonView::kPushedFace, CTabButtonView::kPushedFace, true);
    tabBtnImageCreateAndSetting(CTabButtonView::kEnableFace, CTabButtonView::kEnableFace, CTabButtonView::kEnableFace, false);
    tabBtnImageCreateAndSetting(CTabButtonView::kFocusFace, CTabButtonView::kFocusFace, CTabButtonView::kFocusFace, false);
    tabBtnImageCreateAndSetting(CTabButtonView::kBackFace, CTabButtonView::kBackFace, CTabButtonView::kBackFace, false);
    for (int index = 0; index < 3; ++index)
        tabButton(index)->update();
}

void CToolBarTabViewCntr::selectTab(int tab)
{
    // Set before the other steps, so code that page or model changes call into already reads the
    // new phase from getCurrentTab. Without a current model only the page and the buttons change.
    _currentTab = tab;
    for (int index = 0; index < 3; ++index)
        tabButton(index)->setButtonSelected(index == tab);
    mTabViewMain->selectTabViewItemAtIndex(tab);
    if (CQLTImageModel* model = CQLTImageModel::GetCurrent())
        model->setPhase(tab);
}

void CToolBarTabViewCntr::clickTabButton(CTabButton* sender)
{
    PostNotification(platform::notify::kBeforePhaseChange, this);
    // A null sender becomes -1: no phase is selected, but the notifications are still posted and
    // the tabs still updated.
    const int tag = sender ? sender->tag() : -1;
    bool refused = false;
    switch (tag) {
    case 0:
        selectTab(0);
        break;
    case 1: {
        const CQLTImageModel* model = CQLTImageModel::GetCurrent();
        // Without a current model the stitch phase is refused as well. selectTab is then not
        // called, so the page, the current tab and the model's phase stay as they were.
        if (model && model->isAcceptedToChangePage()) {
            selectTab(1);
        } else {
            refused = true;
            platform::RunErrorAlert("#WarningMsg_20014", "#WarningMsg_20015");
        }
        break;
    }
    case 2:
        selectTab(2);
        break;
    default:
        break;
    }
    // Runs after the switch, because it reads _currentTab, and before the face states below, which
    // so have the last word. The chosen tab gets state 0, the others state 1.
    updateTabButton(_sitichFlag);
    if (tag == 0)
        setFaceStates(0, 1, 1);
    else if (tag == 1 && !refused)
        setFaceStates(1, 0, 1);
    else if (tag == 2)
        setFaceStates(1, 1, 0);
    else
        setFaceStates(1, 1, 1);
    // A refused change has shown its alert and asks for no guidance.
    if (!refused)
        PostNotification(platform::notify::kShowGuidance, this);
}

void CToolBarTabViewCntr::setFaceStates(int arrange, int stitch, int save)
{
    mBtnSelectPos->changeButtonState(arrange);
    mBtnStitch->changeButtonState(stitch);
    mBtnSave->changeButtonState(save);
    for (int index = 0; index < 3; ++index)
        tabButton(index)->update();
}

void CToolBarTabViewCntr::updateTabButton(bool stitched)
{
    // Remembered because a later tab click passes this same flag in again.
    _sitichFlag = stitched;
    CQLTImageModel* model = CQLTImageModel::GetCurrent();
    // Saving needs the stitched flag and a model whose merge is finished. Stitching is open
    // whenever saving is; otherwise the model decides. With stitched true and the merge
    // unfinished, the save tab is disabled and check_enable_to_stitch settles the stitch tab.
    const bool saveEnabled = stitched && model && model->isMergeFinished();
    const bool stitchEnabled = saveEnabled || (model && model->check_enable_to_stitch(false));
    mBtnSelectPos->setEnabled(true);
    mBtnStitch->setEnabled(stitchEnabled);
    mBtnSave->setEnabled(saveEnabled);
    if (saveEnabled && _currentTab == 2)
        setFaceStates(1, 1, 0);
}

void CToolBarTabViewCntr::saveTabBtnChangeState()
{
    // Changes the face state alone; whether the tab is enabled is left to updateTabButton.
    mBtnSave->changeButtonState(1);
    mBtnSave->update();
}

QRectF CToolBarTabViewCntr::setTabImageRect(bool guidanceShown)
{
    const QSizeF content = window ? QSizeF(window->size()) : QSizeF();
    // Content 700 high, a status bar of 20 and a strip picture of 30 leave 700 - 20 - 37 - 110 =
    // 533 for the area with guidance shown, and 643 without.
    const qreal stripPicture = mViewTabBtnField->getTabButtonImageSize().height();
    // The phase area starts above the status bar, at the bottom of the content.
    const QRectF area(0, mStatesBarHeight, content.width(),
                      content.height() - mStatesBarHeight - (stripPicture + 7) - (guidanceShown ? kGuidancePaneHeight : 0));
    mTabViewMain->setGeometry(ToWidgetRect(area, content.height()));
    mTabViewMain->update();
    // The strip view is given the new area before its stripFrame is read for the geometry; keep
    // that order.
    mViewTabBtnField->setTabButtonViewRect(area);
    mViewTabBtnField->setGeometry(ToWidgetRect(mViewTabBtnField->stripFrame(), content.height()));
    mViewTabBtnField->update();
    return area;
}

void CToolBarTabViewCntr::setTabButtonFrame(const QRectF& frameYUpInStrip, int index)
{
    CTabButton* button = tabButton(index);
    if (!button)
        return;
    // The conversion to widget coordinates needs the height of the container, here the strip
    // picture plus 8 points.
    const qreal stripHeight = mViewTabBtnField->getTabButtonImageSize().height() + 8;
    button->setGeometry(ToWidgetRect(frameYUpInStrip, stripHeight));
}

void CToolBarTabViewCntr::tabBtnImageCreateAndSetting(int arrangeKind, int stitchKind, int saveKind, bool pushed)
{
    const int kinds[] = {arrangeKind, stitchKind, saveKind};
    QImage faces[3];
    for (int index = 0; index < 3; ++index) {
        // A button without a size yet would give a null image; at least 1 x 1 keeps the face
        // drawable.
        const QSize size = tabButton(index)->size().expandedTo(QSize(1, 1));
        faces[index] = QImage(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, so whatever the drawing leaves uncovered must
        // be cleared first.
        faces[index].fill(Qt::transparent);
        mViewTabBtnField->tabButtonDrawing(QRectF(QPointF(0, 0), QSizeF(size)), faces[index], kinds[index]);
    }
    // With pushed set, the faces become the pushed images whatever their kinds. The switch below
    // still runs, and a kind without a case there stores nothing more.
    if (pushed) {
        for (int index = 0; index < 3; ++index)
            tabButton(index)->setPushedImage(faces[index]);
    }
    for (int index = 0; index < 3; ++index) {
        switch (kinds[index]) {
        case CTabButtonView::kEnableFace:
        case CTabButtonView::kEnableLeftFace:
            tabButton(index)->setEnableImage(faces[index]);
            break;
        case CTabButtonView::kFocusFace:
            tabButton(index)->setFocusImage(faces[index]);
            break;
        case CTabButtonView::kBackFace:
            tabButton(index)->setBackImage(faces[index]);
            break;
        default:
            break;
        }
    }
}
