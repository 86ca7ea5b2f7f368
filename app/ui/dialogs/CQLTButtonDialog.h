// A modal dialog window with Help at the left and Cancel and the default OK at the right of its
// bottom row. It answers 1001 for OK and 1002 for Cancel; closing the window or Escape backs
// out as Cancel does.
#pragma once

#include <QDialog>

class QHBoxLayout;
class QPushButton;

class CQLTButtonDialog : public QDialog {
public:
    enum { kResultOK = 1001, kResultCancel = 1002 };

    QPushButton* mBtnCancel = nullptr;
    QPushButton* mBtnHelp = nullptr;
    QPushButton* mBtnOK = nullptr;

    void centeringWindow(QWidget* outerWindow, QObject* sender);

    virtual void clickOK() = 0;
    void clickCancel();
    void clickHelp();

protected:
    CQLTButtonDialog() = default;
    // Makes the three buttons, wired to the clicks, and the row that holds them. The buttons
    // come where the subclass calls this in the keyboard focus order.
    QHBoxLayout* makeButtonRow();
    // Runs the window modally: kResultOK after OK, kResultCancel however else it closed.
    int runModal();
};
