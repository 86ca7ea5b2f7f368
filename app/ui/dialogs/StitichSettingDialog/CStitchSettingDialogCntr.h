// The merge settings dialog as the application talks to it: it fills the dialog from the image
// model at every opening, answers the window's questions about lenses and shooting modes, and
// after OK writes the shooting mode and lens back. A change after a stitch first asks whether to
// discard the stitch.
#pragma once

#include <QStringList>
#include <QVariantMap>

#include <optional>

class CPreferences;
class CQLTImageModel;
class CStitchSettingDialogModel;
class CStitchSettingDialogWinCntr;
class MainCntrServices;
class QObject;
class QWidget;

class CStitchSettingDialogCntr {
public:
    static CStitchSettingDialogCntr* sharedStitchSettingDialogCntr();

    // 1001 after OK, 1002 after Cancel.
    int showDialog();
    void centeringWindow(QWidget* outerWindow, QObject* sender);
    void setMainCntr(MainCntrServices* mainCntr) { mainCntr_ = mainCntr; }

    int shootingMode() const;
    void setShootingMode(int mode);
    int currentIndex() const;
    void setCurrentIndex(int index);
    QStringList lensDispStringArray() const;
    bool isDefaultShootingMode() const;
    bool canEditFocalLengthData() const;
    bool canDeleteFocalLengthData() const;
    std::optional<QVariantMap> focalLengthData() const;  // the selected lens
    bool isSettingChanged() const;
    bool checkSettingData();
    void setDefaultShootingMode();
    int showLensDialog(QWidget* outerWindow);
    void deleteLens();
    void update_mymodel_lensarray();
    // Where the preferences' lens at that index stands in the list the dialog shows.
    int shownIndexOf(int preferencesIndex) const;
    void setup_mymodel();

    CPreferences* preferences;
    CStitchSettingDialogModel* myModel;
    CStitchSettingDialogWinCntr* myWinCntr;
    CQLTImageModel* mainModel;

private:
    CStitchSettingDialogCntr();
    MainCntrServices* mainCntr_ = nullptr;
};
