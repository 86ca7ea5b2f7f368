// The window of the merge settings dialog: the three shooting modes with a picture of the
// chosen one, the focal-length pop-up with Add and Delete for the user's own lenses, the button
// that makes the mode the default, OK, Cancel and Help.
#pragma once

#include "dialogs/CQLTButtonDialog.h"

class CStitchSettingDialogCntr;
class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

class CStitchSettingDialogWinCntr : public CQLTButtonDialog {
public:
    static CStitchSettingDialogWinCntr* sharedStitchSettingDialogWinCntr();

    QPushButton* mBtnAdd;
    QPushButton* mBtnDefaultShootingModeSetting;
    QPushButton* mBtnDelete;
    QLabel* mImgView;
    QButtonGroup* mMrxShootingMode;  // cells tagged 1 to 3
    QComboBox* mPopUpFocalLength;
    QLabel* mTxtFocalLength;
    QLabel* mTxtShootingMode;
    CStitchSettingDialogCntr* myModelCntr = nullptr;

    void setModelCntr(CStitchSettingDialogCntr* controller) { myModelCntr = controller; }
    int showDialog();

    void changeShootingMode();
    void changeFocalLength();
    void clickAdd();
    void clickDelete();
    void setDefaultShootingMode();
    void clickOK() override;

    QRadioButton* shootingModeCell(int mode) const;

private:
    CStitchSettingDialogWinCntr();
    void awakeFromNib();
    void showShootingMode();
    void updateFocalLengthArea();
    void updateDeleteButton();
    void updateDefaultButton();
    void rebuildPopUp();
};
