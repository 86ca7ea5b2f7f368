// The window of the crop and adjust dialog: the crop switch and Reset, the display format (Normal
// or Wide, for panning shots only) with Apply, the reduction ratio with its stepper, the resulting
// width and height, Help and Close.
#pragma once

template <class T>
class SharedInstance;

#include <QDialog>
#include <QSize>

class CAdjustingDialogCntr;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class CAdjustingDialogWinCntr : public QDialog {
public:
    static CAdjustingDialogWinCntr* sharedAdjustingDialogWinCntr();
    static void releaseShared();
    static bool hasShared();

    QWidget* mViewDisplayFormat;
    QPushButton* mBtnApply;
    QPushButton* mBtnClose;
    QPushButton* mBtnHelp;
    QPushButton* mBtnReset;
    QLineEdit* mHeightTextField;
    QLineEdit* mWidthTextField;
    // The two cells of the display-format matrix, tag 1 Normal and tag 2 Wide.
    QButtonGroup* mMrxDisplayFormat;
    QLineEdit* mReductionRatioTextField;
    QSpinBox* mStprReductionRatio;
    QCheckBox* mSwtchCrop;
    QLabel* mTxtDisplayFormat;
    QLabel* mTxtHeight;
    QLabel* mTxtImageSize;
    QLabel* mTxtPercent;
    QLabel* mTxtReductionRatio;
    QLabel* mTxtSavedImageSize;
    QLabel* mTxtWidth;
    CAdjustingDialogCntr* myModelCntr = nullptr;
    QSize mInitialWindowContentSize;

    void setModelCntr(CAdjustingDialogCntr* controller) { myModelCntr = controller; }
    void settingWindow(QWidget* mainWindow, QObject* sender);
    void switchDisplayFormatVisible(bool visible);
    void switchWindowRect(bool withDisplayFormat);
    // Runs the window modally until Close lets it go.
    void showDialog();

    void update_size_txt();
    void update_reset_button();
    void update_apply_button();
    void update_matrix_button();

    void changeIsCrop();
    void changeReductionRate();
    void changeDisplayFormat();
    void clickApply();
    void clickReset();
    void clickHelp();
    void clickClose();
    void controlTextDidChange();

    // Where the dialog goes beside a main window, in y-up screen coordinates (frames as origin
    // and size): its top-left point.
    static QPointF placeBeside(const QRectF& dialog, const QRectF& mainWindow, const QRectF& visibleScreen);

protected:
    void reject() override;

private:
    friend class SharedInstance<CAdjustingDialogWinCntr>;
    CAdjustingDialogWinCntr();
    void awakeFromNib();
};
