// The entry point every help button and the Help menu use.
#pragma once

class HelpWindowCntr;
class QWidget;

class HelpCntr {
public:
    static HelpCntr* sharedHelpCntr();
    // Over the given window, as a normal window or modally until the help window is closed.
    void showHelpWindowWithOuterWindow(QWidget* outerWindow, bool isModal);

private:
    HelpWindowCntr* winCntr = nullptr;
};
