/*
 * Connects the lens window to the model and the preferences. On OK the window writes its fields
 * through the setters, then asks checkFocalLengthData, and closes only if that succeeds;
 * showDialog then adds the model's lens to the preferences.
 */
#include "CLensDialogCntr.h"

#include "CLensDialogModel.h"
#include "CLensDialogWinCntr.h"
#include "prefs/CPreferences.h"
#include "ui/AlertService.h"
#include "ui/StringsTable.h"

namespace {

constexpr int kShortestFocalLength = 20;
constexpr int kLongestFocalLength = 10000;

}  // namespace

CLensDialogCntr* CLensDialogCntr::sharedLensDialogCntr()
{
    static CLensDialogCntr* controller = new CLensDialogCntr;  // kept for the process's life
    return controller;
}

CLensDialogCntr::CLensDialogCntr()
    : preferences(CPreferences::sharedPreferences()),
      myWinCntr(CLensDialogWinCntr::sharedLensDialogWinCntr()),
      myModel(CLensDialogModel::sharedLensDialogModel())
{
    // clickOK does nothing until the window has this pointer.
    myWinCntr->setModelCntr(this);
}

int CLensDialogCntr::showDialog()
{
    const int result = myWinCntr->showDialog();
    if (result == CLensDialogWinCntr::kResultOK)
        CPreferences::sharedPreferences()->addLens(myModel->focalLength(), myModel->lensName());
    return result;
}

void CLensDialogCntr::centeringWindow(QWidget* outerWindow, QObject* sender)
{
    myWinCntr->centeringWindow(outerWindow, sender);
}

bool CLensDialogCntr::checkFocalLengthData()
{
    const int focalLength = myModel->focalLength();
    // Both limits are allowed: 20 and 10000 pass, 19 and 10001 do not.
    if (focalLength < kShortestFocalLength || focalLength > kLongestFocalLength) {
        platform::RunWarningAlert(platform::LocalizedString("#ErrorMsg_10017"));
        return false;
    }
    bool unique = true;
    for (const QVariant& entry : CPreferences::sharedPreferences()->lensArray()) {
        const QVariantMap lens = entry.toMap();
        // Entries not marked as user edits are passed over, and both length and name must match:
        // 50 under a second name is still a new lens.
        if (lens.value(prefkeys::kIsUserEdit).toBool() && lens.value(prefkeys::kFocalLength).toInt() == focalLength &&
            lens.value(prefkeys::kLensName).toString() == myModel->lensName()) {
            platform::RunWarningAlert(platform::LocalizedString("#WarningMsg_20001"));
            unique = false;
        }
    }
    return unique;
}

void CLensDialogCntr::setFocalLength(int focalLength)
{
    myModel->setFocalLength(focalLength);
}

void CLensDialogCntr::setLensName(const QString& name)
{
    myModel->setLensName(name);
}
