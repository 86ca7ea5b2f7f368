/*
 * Builds the application's object graph by hand and tears it down in a set order. The constructor
 * makes the delegate and the window first, then the controllers, then the tab and status views,
 * and last fills in the outlets, the raw pointers by which the objects reach one another.
 * awakeFromNib() is a separate step to be called afterwards, when the main controller can find its
 * outlets set. The destructor first has the delegate terminate, then releases the controllers one
 * by one.
 */
#include "CMainNib.h"

#include "controls/CButtonController.h"
#include "CMainWindow.h"
#include "CMenuBarCntr.h"
#include "CPanoquiltCntr.h"
#include "CQLGuidanceCntr.h"
#include "CQLTAppDelegator.h"
#include "SharedWindows.h"
#include "controls/CQLTToolBarView.h"
#include "controls/CTabButton.h"
#include "controls/CTabButtonView.h"
#include "controls/CToolBarTabView.h"
#include "controls/CToolBarTabViewCntr.h"
#include "phases/CImgListCtrl.h"
#include "phases/CQLSaveCntr.h"
#include "phases/CQLSelectPositionCntr.h"
#include "phases/CQLStitchCntr.h"
#include "ui/Pictures.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// The outer fields take the room their texts need; the centre one shares what is left.
QLabel* StatusField(QWidget* parent, Qt::Alignment alignment)
{
    auto* field = new QLabel(parent);
    field->setAlignment(alignment | Qt::AlignVCenter);
    // Ignored drops the centre text's size hint, so a long text cannot claim width from its
    // neighbours.
    field->setSizePolicy(alignment == Qt::AlignHCenter ? QSizePolicy::Ignored : QSizePolicy::Preferred,
                         QSizePolicy::Preferred);
    QFont font = field->font();
    font.setPixelSize(11);
    field->setFont(font);
    return field;
}

}  // namespace

CMainNib::CMainNib()
{
    m_delegate = std::make_unique<CQLTAppDelegator>();
    m_window = new CMainWindow;
    m_window->setWindowIcon(QIcon(QPixmap::fromImage(platform::ImageNamed("Panoquilt"))));
    m_content = new CMainContentView(m_window);
    m_window->setCentralWidget(m_content);
    m_window->resize(640, 400);

    auto controller = std::make_unique<CPanoquiltCntr>(m_window, m_content);
    // Kept for the wiring below, since ownership moves to the delegate on the next line.
    CPanoquiltCntr* main = controller.get();
    m_delegate->adoptMainWindowController(std::move(controller));

    m_arrange = std::make_unique<CQLSelectPositionCntr>();
    m_stitch = std::make_unique<CQLStitchCntr>();
    m_save = std::make_unique<CQLSaveCntr>();
    m_guidance = std::make_unique<CQLGuidanceCntr>(m_content);
    m_menuBar = std::make_unique<CMenuBarCntr>(m_window);
    m_tabs = std::make_unique<CToolBarTabViewCntr>();
    m_imageList = std::make_unique<CImgListCtrl>();
    m_buttons = std::make_unique<CButtonController>();

    // The phase pages under the tab strip.
    m_tabView = new CToolBarTabView(m_content);
    // Pages and tab buttons share one numbering, 0 arrange, 1 stitch, 2 save, which
    // CMenuBarCntr::getControl() also relies on; a new page or a changed order must be carried
    // through to each of them.
    m_tabView->addWidget(m_arrange->page());
    m_tabView->addWidget(m_stitch->page());
    m_tabView->addWidget(m_save->page());
    m_tabStrip = new CTabButtonView(m_content);
    CTabButton* tabButtons[3];
    for (int tag = 0; tag < 3; ++tag) {
        tabButtons[tag] = new CTabButton(m_tabStrip);
        tabButtons[tag]->setTag(tag);
        // The nib must outlive the clicks, because the lambda reaches m_tabs through this.
        tabButtons[tag]->setAction([this](CTabButton* sender) { m_tabs->clickTabButton(sender); });
    }

    auto* statusBox = new QFrame(m_content);
    statusBox->setObjectName("StatusBar");
    statusBox->setFrameShape(QFrame::NoFrame);
    // A starting frame, as wide as the window's first 640; CMainContentView has the controller lay
    // out the content on each resize.
    statusBox->setGeometry(0, 0, 640, kStatusBarHeight);
    auto* statusLayout = new QHBoxLayout(statusBox);
    statusLayout->setContentsMargins(10, 0, 10, 0);
    main->mTxtPaperCount_State = StatusField(statusBox, Qt::AlignLeft);
    main->mTxtHowTakeAPicture_State = StatusField(statusBox, Qt::AlignHCenter);
    main->mTxtFocalLength_State = StatusField(statusBox, Qt::AlignRight);
    statusLayout->setSpacing(12);
    statusLayout->addWidget(main->mTxtPaperCount_State);
    statusLayout->addWidget(main->mTxtHowTakeAPicture_State, 1);
    statusLayout->addWidget(main->mTxtFocalLength_State);

    // Outlets of the main window controller.
    main->mQLCQLSelectPositionCntr = m_arrange.get();
    main->mQLStitchCntr = m_stitch.get();
    main->mQLSaveCntr = m_save.get();
    main->mQLGuidance = m_guidance.get();
    main->mMenuBarCntr = m_menuBar.get();
    main->mToolBarTabViewCntr = m_tabs.get();
    main->mStatesBarBox = statusBox;

    // The delegate's.
    m_delegate->_selectCtrl = m_arrange.get();
    m_delegate->_tabCtrl = m_tabs.get();
    // The menu bar's constructor made this item, so m_menuBar must exist before this line.
    m_delegate->_menuGuidance = m_menuBar->mMenuGuidance;

    // The tab controller's.
    m_tabs->mTabViewMain = m_tabView;
    m_tabs->mBtnSelectPos = tabButtons[0];
    m_tabs->mBtnStitch = tabButtons[1];
    m_tabs->mBtnSave = tabButtons[2];
    m_tabs->window = m_content;
    m_tabs->mViewTabBtnField = m_tabStrip;
    m_tabStrip->mToolBarTabViewCntr = m_tabs.get();

    // The menu bar controller's.
    m_menuBar->mQLCntr = main;
    // Menu commands read these pointers when they run, so they may be set after the items were
    // made.
    m_menuBar->_selectCtrl = m_arrange.get();
    m_menuBar->_stitchCtrl = m_stitch.get();
    m_menuBar->_saveCtrl = m_save.get();
    m_menuBar->_tabCtrl = m_tabs.get();
    m_menuBar->_delegate = m_delegate.get();

    // The image area's.
    m_imageList->mSelectImgView = m_arrange->documentView();
    m_imageList->mStitchImgView = m_stitch->documentView();
    m_imageList->mSaveImgView = m_save->documentView();
    m_imageList->mSelectImgScrollView = m_arrange->scrollView();
    m_imageList->mStitchImgScrollView = m_stitch->scrollView();
    m_imageList->mSaveImgScrollView = m_save->scrollView();

    // The default-button controller's.
    m_buttons->_tabButtonCtrl = m_tabs.get();
    m_buttons->_tabButtonView = m_tabStrip;
    m_buttons->_toolBarView_Pos = m_arrange->toolBarView();
    m_buttons->_toolBarView_Stitch = m_stitch->toolBarView();
    m_buttons->_toolBarView_Save = m_save->toolBarView();
}

CMainNib::~CMainNib()
{
    // What the delegate did not release at termination goes now, with the window.
    m_delegate->applicationWillTerminate();
    // Left to themselves the members would go after this body and in reverse order of declaration,
    // with m_tabs before m_menuBar, which points at it. Spelled out, the menu bar goes first, and
    // the shared window controllers are released once the phases are gone.
    m_buttons.reset();
    m_imageList.reset();
    m_menuBar.reset();
    m_tabs.reset();
    m_guidance.reset();
    m_save.reset();
    m_stitch.reset();
    m_arrange.reset();
    m_delegate.reset();
    ReleaseSharedWindowControllers();
}

CPanoquiltCntr* CMainNib::mainController() const
{
    // The delegate was given the controller to own, so it is asked here rather than a second
    // pointer kept that could outlive the object.
    return m_delegate->stitchCtrl;
}

void CMainNib::awakeFromNib()
{
    mainController()->awakeFromNib();
}
