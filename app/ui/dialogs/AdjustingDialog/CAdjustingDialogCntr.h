// The crop and adjust dialog as the save phase talks to it: it copies the image model into the
// dialog's model at every showing, passes the crop switch, the crop reset and an applied display
// format on at once, and the reduction ratio and the saved size only when the dialog closes with
// data that pass the checks.
#pragma once

template <class T>
class SharedInstance;

#include <QSizeF>

class CAdjustingDialogModel;
class CAdjustingDialogWinCntr;
class CQLTImageModel;
class MainCntrServices;
class QObject;
class QWidget;

class CAdjustingDialogCntr {
public:
    static CAdjustingDialogCntr* sharedAdjustingDialogCntr();
    static void releaseShared();
    // The dialog while it shows, else null: the status bar tells its saved size meanwhile.
    static const CAdjustingDialogCntr* showing();

    void setMainCntr(MainCntrServices* mainCntr) { _mainCntr = mainCntr; }
    void settingWindow(QWidget* mainWindow, QObject* sender);
    void showDialog();

    void setup_mymodel();
    void update_save_imagesize_mymodel();

    void setIsCrop(bool crop);
    void setReductionRate(int percent);
    void setSaveImageSize(const QSizeF& size);
    void setDisplayFormat(int format);
    bool isCrop() const;
    QSizeF saveImageSize() const;
    int reductionRate() const;
    int displayFormat() const;

    bool canReset() const;
    bool canApply() const;
    bool canEditDispFormat() const;
    void applyDisplayFormat();
    void resetCropRect();
    // The ratio within 1 to 100 and the saved size at least 100 each way; an alert otherwise.
    bool checkAdjustingData() const;

    CQLTImageModel* mainModel() const;
    CAdjustingDialogWinCntr* myWinCntr;
    CAdjustingDialogModel* myModel;

private:
    friend class SharedInstance<CAdjustingDialogCntr>;
    CAdjustingDialogCntr();
    void takeSaveImageSizeOrg();

    MainCntrServices* _mainCntr = nullptr;
    bool _showing = false;
};
