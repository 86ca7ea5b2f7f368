// The default button of the phase: the step the user most likely wants next shows the hovered
// face while no other button of the phase is hovered.
#pragma once

#include <QObject>
#include <QPoint>

#include <functional>

class CTabButtonView;
class CTaggedView;
class CToolBarTabViewCntr;
class QWidget;

class CButtonController : public QObject {
public:
    CButtonController();
    ~CButtonController() override;
    static CButtonController* sharedButtonController();

    // Outlets.
    CToolBarTabViewCntr* _tabButtonCtrl = nullptr;
    CTabButtonView* _tabButtonView = nullptr;
    QWidget* _toolBarView_Pos = nullptr;
    QWidget* _toolBarView_Stitch = nullptr;
    QWidget* _toolBarView_Save = nullptr;

    // Looks the tag up among the arrange, stitch and save toolbars, then the tab buttons; a tag
    // that matches nothing leaves no default.
    void setDefaultButton(int tag);
    CTaggedView* getDefaultButton() const { return _defaultButton; }
    void defaultButtonFocused();
    void defaultButtonUnfocused();
    // After the pointer entered or left a button.
    void updateButton();

    // Where the pointer is, in screen coordinates; tests put the pointer where they want it.
    static void setPointerSource(std::function<QPoint()> source);
    static QPoint pointerPosition();

private:
    void setFace(CTaggedView* view, int state);
    int faceOf(CTaggedView* view) const;
    void forgetDefaultIfGone(QObject* gone);

    CTaggedView* _defaultButton = nullptr;
};
