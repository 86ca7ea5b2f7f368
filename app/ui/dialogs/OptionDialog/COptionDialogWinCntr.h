// The window of the options dialog: the preview-size pop-up with its explanation, OK, Cancel and
// Help.
#pragma once

template <class T>
class SharedInstance;

#include "dialogs/CQLTButtonDialog.h"

class COptionDialogCntr;
class QComboBox;
class QLabel;

class COptionDialogWinCntr : public CQLTButtonDialog {
public:
    static COptionDialogWinCntr* sharedOptionDialogWinCntr();
    static void releaseShared();
    static bool hasShared();

    QComboBox* mPopUpMiddleSize;
    QLabel* mTxtExplanation;
    COptionDialogCntr* myModelCntr = nullptr;

    void setModelCntr(COptionDialogCntr* controller) { myModelCntr = controller; }
    // Selects the model's size and runs the window modally: 1001 for OK, 1002 for Cancel.
    int showDialog();
    void closeDialog();

    void clickOK() override;

    // The pop-up item of a size and the size of an item; anything else is an internal error
    // answered with 400.
    static int itemForSize(int size);
    static int sizeForItem(int item);

private:
    friend class SharedInstance<COptionDialogWinCntr>;
    COptionDialogWinCntr();
    void awakeFromNib();
};
