// The window of the options dialog: the preview-size pop-up with its explanation, OK, Cancel and
// Help.
#pragma once

#include <QDialog>

class COptionDialogCntr;
class QComboBox;
class QLabel;
class QPushButton;

class COptionDialogWinCntr : public QDialog {
public:
    enum { kResultOK = 1001, kResultCancel = 1002 };

    static COptionDialogWinCntr* sharedOptionDialogWinCntr();
    static void releaseShared();

    QPushButton* mBtnCancel;
    QPushButton* mBtnHelp;
    QPushButton* mBtnOK;
    QComboBox* mPopUpMiddleSize;
    QLabel* mTxtExplanation;
    COptionDialogCntr* myModelCntr = nullptr;

    void setModelCntr(COptionDialogCntr* controller) { myModelCntr = controller; }
    void centeringWindow(QWidget* outerWindow, QObject* sender);
    // Selects the model's size and runs the window modally: 1001 for OK, 1002 for Cancel.
    int showDialog();
    void closeDialog();

    void clickOK();
    void clickCancel();
    void clickHelp();

    // The pop-up item of a size and the size of an item; anything else is an internal error
    // answered with 400.
    static int itemForSize(int size);
    static int sizeForItem(int item);

private:
    COptionDialogWinCntr();
    void awakeFromNib();
};
