// The phase tabs: the current phase, the phase-change protocol of a tab click, which tabs may be
// chosen, the layout of the phase area under them and the composition of their faces.
#pragma once

#include <QObject>
#include <QRectF>
#include <QSizeF>

class CTabButton;
class CTabButtonView;
class CToolBarTabView;
class QWidget;

class CToolBarTabViewCntr : public QObject {
public:
    // Outlets.
    CToolBarTabView* mTabViewMain = nullptr;
    CTabButton* mBtnSelectPos = nullptr;
    CTabButton* mBtnStitch = nullptr;
    CTabButton* mBtnSave = nullptr;
    QWidget* window = nullptr;  // the main window's content, whose y-up frame the layout uses
    CTabButtonView* mViewTabBtnField = nullptr;

    // Once, as the main window wakes, with the status bar box's size.
    void setUpTabView(const QSizeF& statusBarBox);
    void clickTabButton(CTabButton* sender);
    int getCurrentTab() const { return _currentTab; }
    void updateTabButton(bool stitched);
    void saveTabBtnChangeState();
    // Lays out the phase area (and the strip above it) and answers it: a y-up rectangle in the
    // window's content, 110 points taller while the guidance pane is hidden.
    QRectF setTabImageRect(bool guidanceShown);
    void setTabButtonFrame(const QRectF& frameYUpInStrip, int index);
    void tabBtnImageCreateAndSetting(int arrangeKind, int stitchKind, int saveKind, bool pushed);

    float statusBarHeight() const { return mStatesBarHeight; }
    CTabButton* tabButton(int index) const;

private:
    void setFaceStates(int arrange, int stitch, int save);
    void selectTab(int tab);

    float mStatesBarHeight = 0;
    bool _sitichFlag = false;
    int _currentTab = 0;
};

// The guidance pane's height, which the phase area gives up while the pane shows.
inline constexpr qreal kGuidancePaneHeight = 110;
