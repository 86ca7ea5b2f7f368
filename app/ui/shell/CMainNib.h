// The main nib: every object the application starts with, made and connected in one place, then
// woken in order. The delegate, the main window controller, the phases, the guidance, the menus,
// the tabs, the image area and the default-button controller.
#pragma once

#include <memory>

class CButtonController;
class CImgListCtrl;
class CMainContentView;
class CMainWindow;
class CMenuBarCntr;
class CPanoquiltCntr;
class CQLGuidanceCntr;
class CQLSaveCntr;
class CQLSelectPositionCntr;
class CQLStitchCntr;
class CQLTAppDelegator;
class CTabButtonView;
class CToolBarTabView;
class CToolBarTabViewCntr;

class CMainNib {
public:
    // Makes every object and connects the outlets; nothing is woken yet.
    CMainNib();
    // Releases what the delegate has not released already, the window last but one.
    ~CMainNib();

    // The main window controller's awakeFromNib: toolbars, tabs, menus, observers, frame.
    void awakeFromNib();

    CQLTAppDelegator* delegate() const { return m_delegate.get(); }
    CPanoquiltCntr* mainController() const;
    CMainWindow* mainWindow() const { return m_window; }
    CQLSelectPositionCntr* arrange() const { return m_arrange.get(); }
    CQLStitchCntr* stitch() const { return m_stitch.get(); }
    CQLSaveCntr* save() const { return m_save.get(); }
    CQLGuidanceCntr* guidance() const { return m_guidance.get(); }
    CMenuBarCntr* menuBar() const { return m_menuBar.get(); }
    CToolBarTabViewCntr* tabs() const { return m_tabs.get(); }
    CTabButtonView* tabStrip() const { return m_tabStrip; }
    CToolBarTabView* tabView() const { return m_tabView; }
    CButtonController* buttons() const { return m_buttons.get(); }

private:
    CMainWindow* m_window;
    CMainContentView* m_content;
    CTabButtonView* m_tabStrip;
    CToolBarTabView* m_tabView;
    std::unique_ptr<CQLTAppDelegator> m_delegate;
    std::unique_ptr<CQLSelectPositionCntr> m_arrange;
    std::unique_ptr<CQLStitchCntr> m_stitch;
    std::unique_ptr<CQLSaveCntr> m_save;
    std::unique_ptr<CQLGuidanceCntr> m_guidance;
    std::unique_ptr<CMenuBarCntr> m_menuBar;
    std::unique_ptr<CToolBarTabViewCntr> m_tabs;
    std::unique_ptr<CImgListCtrl> m_imageList;
    std::unique_ptr<CButtonController> m_buttons;
};
