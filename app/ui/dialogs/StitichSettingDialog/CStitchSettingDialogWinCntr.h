// The window of the merge settings dialog: the three shooting modes with a picture of the
// chosen one, the focal-length pop-up with Add and Delete for the user's own lenses, the button
// that makes the mode the default, OK, Cancel and Help.
#pragma once

#include <QDialog>

class CStitchSettingDialogCntr;
class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

class CStitchSettingDialogWinCntr : public QDialog {
public:
    enum { kResultOK = 1001, kResultCancel = 1002 };

    static CStitchSettingDialogWinCntr* sharedStitchSettingDialogWinCntr();

    QPushButton* mBtnAdd;
    QPushButton* mBtnCancel;
    QPushButton* mBtnDefaultShootingModeSetting;
    QPushButton* mBtnDelete;
    QPushButton* mBtnHelp;
    QPushButton* mBtnOK;
    QLabel* mImgView;
    QButtonGroup* mMrxShootingMode;  // cells tagged 1 to 3
    QComboBox* mPopUpFocalLength;
    QLabel* mTxtFocalLength;
    QLabel* mTxtShootingMode;
    CStitchSettingDialogCntr* myModelCntr = nullptr;

    void setModelCntr(CStitchSettingDialogCntr* controller) { myModelCntr = controller; }
    void centeringWindow(QWidget* outerWindow, QObject* sender);
    int showDialog();

    void changeShootingMode();
    void changeFocalLength();
    void clickAdd();
    void clickDelete();
    void setDefaultShootingMode();
    void clickOK();
    void clickCancel();
    void clickHelp();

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
