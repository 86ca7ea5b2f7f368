/*
 * Runs the stitch settings dialog on a working copy. showDialog loads shooting mode and lens from
 * the current image model into the dialog's model, lets the window edit them there, and writes
 * them back only after OK. The lens list is the preferences' list sorted by focal length, so
 * positions in the two lists differ and are converted by looking up the lens itself. For an
 * automatic image model the lens is neither looked up nor written back.
 */
#include "CStitchSettingDialogCntr.h"

#include "CStitchSettingDialogModel.h"
#include "CStitchSettingDialogWinCntr.h"
#include "common/MainCntrServices.h"
#include "dialogs/LensDialog/CLensDialogCntr.h"
#include "model/CQLTImageModel.h"
#include "prefs/CPreferences.h"
#include "ui/AlertService.h"
#include "ui/InternalError.h"
#include "ui/StringsTable.h"

#include <algorithm>

namespace {

// The one shooting mode in which canEditFocalLengthData refuses editing whatever the lens.
constexpr int kScanMode = 2;

// An index outside the list, -1 included, gives an empty map, from which callers read a focal
// length of 0 and false for flags.
QVariantMap LensAt(const QVariantList& lenses, int index)
{
    return index >= 0 && index < lenses.size() ? lenses[index].toMap() : QVariantMap();
}

// A critical question with OK and Cancel; true for OK.
bool RunOKCancelQuestion(const char* key)
{
    platform::AlertRequest request;
    request.style = platform::AlertStyle::Critical;
    request.message = platform::LocalizedString(key);
    request.defaultButton = platform::LocalizedString("#AlertOKButtons_OK");
    request.alternateButton = platform::LocalizedString("#AlertCancelButtons_Cancel");
    const int answer = platform::AlertService::shared().runAlert(request);
    // Any other answer is reported and then counts as a refusal.
    if (answer != platform::kAlertDefaultReturn && answer != platform::kAlertAlternateReturn)
        platform::ReportInternalError("AlertError!");
    return answer == platform::kAlertDefaultReturn;
}

}  // namespace

CStitchSettingDialogCntr* CStitchSettingDialogCntr::sharedStitchSettingDialogCntr()
{
    static CStitchSettingDialogCntr* controller = new CStitchSettingDialogCntr;  // kept for the process's life
    return controller;
}

CStitchSettingDialogCntr::CStitchSettingDialogCntr()
    : preferences(CPreferences::sharedPreferences()),
      myModel(CStitchSettingDialogModel::sharedStitichSettingDialogModel()),
      myWinCntr(CStitchSettingDialogWinCntr::sharedStitchSettingDialogWinCntr()),
      mainModel(CQLTImageModel::GetCurrent())
{
    // Only the mode is taken here; setup_mymodel loads everything anew at each showing.
    if (mainModel)
        myModel->setShootingMode(mainModel->shootingMode());
    myWinCntr->setModelCntr(this);
}

void CStitchSettingDialogCntr::setup_mymodel()
{
    // The image model of the running window, which a test or a new window may have replaced.
    mainModel = CQLTImageModel::GetCurrent();
    if (!mainModel)
        return;
    myModel->setShootingMode(mainModel->shootingMode());
    myModel->setIsAuto(mainModel->isAuto());
    if (mainModel->isAuto()) {
        myModel->setCameraModelName(mainModel->cameraModelName());
        // Selects the single line that lensDispStringArray returns for an automatic model.
        myModel->setCurrentIndex(0);
        return;
    }
    // Must come before the lookups below, which search the sorted list.
    update_mymodel_lensarray();
    const QVariantList& lenses = myModel->lensArray();
    const std::optional<QVariantMap>& chosen = mainModel->focalLengthData();
    // Lenses are compared as whole maps, so one that has since been deleted from the preferences
    // is not found, and the default lens is selected instead.
    const int index = chosen ? int(lenses.indexOf(QVariant(*chosen))) : -1;
    myModel->setCurrentIndex(index >= 0 ? index : shownIndexOf(CPreferences::sharedPreferences()->defaultIndex()));
}

void CStitchSettingDialogCntr::update_mymodel_lensarray()
{
    // The pop-up lists the lenses by focal length, the user's own among the built-in ones: a
    // 48 mm lens added stands between 35 mm and 50 mm, not after the longest.
    QVariantList lenses = CPreferences::sharedPreferences()->lensArray();
    // The stable sort keeps lenses of equal focal length in the preferences' order.
    std::stable_sort(lenses.begin(), lenses.end(), [](const QVariant& a, const QVariant& b) {
        return a.toMap().value(prefkeys::kFocalLength).toInt() < b.toMap().value(prefkeys::kFocalLength).toInt();
    });
    myModel->setLensArray(lenses);
}

// Turns a position in the preferences into one in the sorted list. With 35, 50 and 48 mm stored in
// that order, index 2 becomes 1. An index out of range is returned unchanged, so -1 still means no
// selection.
int CStitchSettingDialogCntr::shownIndexOf(int preferencesIndex) const
{
    const QVariantList stored = CPreferences::sharedPreferences()->lensArray();
    if (preferencesIndex < 0 || preferencesIndex >= stored.size())
        return preferencesIndex;
    return int(myModel->lensArray().indexOf(stored[preferencesIndex]));
}

int CStitchSettingDialogCntr::showDialog()
{
    setup_mymodel();
    const int result = myWinCntr->showDialog();
    // Without an image model the result is still returned, but nothing is written.
    if (result == CStitchSettingDialogWinCntr::kResultOK && mainModel) {
        mainModel->setShootingMode(myModel->shootingMode());
        if (!myModel->isAuto())
            mainModel->setFocalLengthData(focalLengthData());
    }
    return result;
}

void CStitchSettingDialogCntr::centeringWindow(QWidget* outerWindow, QObject* sender)
{
    myWinCntr->centeringWindow(outerWindow, sender);
}

int CStitchSettingDialogCntr::shootingMode() const
{
    return myModel->shootingMode();
}

void CStitchSettingDialogCntr::setShootingMode(int mode)
{
    myModel->setShootingMode(mode);
}

int CStitchSettingDialogCntr::currentIndex() const
{
    return myModel->currentIndex();
}

void CStitchSettingDialogCntr::setCurrentIndex(int index)
{
    myModel->setCurrentIndex(index);
}

QStringList CStitchSettingDialogCntr::lensDispStringArray() const
{
    if (myModel->isAuto())
        return {platform::FormatString(platform::LocalizedString("#AutoAcquire0"), {myModel->cameraModelName()})};
    QStringList entries;
    for (const QVariant& entry : myModel->lensArray()) {
        const QVariantMap lens = entry.toMap();
        const int focalLength = lens.value(prefkeys::kFocalLength).toInt();
        const QString name = lens.value(prefkeys::kLensName).toString();
        // A user's own lens without a name gets a trailing space, which sets its text apart from a
        // built-in lens of the same focal length.
        if (!name.isEmpty())
            entries << platform::FormatString(platform::LocalizedString("#0Mm1"), {focalLength, name});
        else
            entries << platform::FormatString(platform::LocalizedString("#0Mm"), {focalLength}) +
                           (lens.value(prefkeys::kIsUserEdit).toBool() ? QStringLiteral(" ") : QString());
    }
    return entries;
}

bool CStitchSettingDialogCntr::isDefaultShootingMode() const
{
    return myModel->shootingMode() == CPreferences::sharedPreferences()->defaultShootingMode();
}

bool CStitchSettingDialogCntr::canEditFocalLengthData() const
{
    return !myModel->isAuto() && myModel->shootingMode() != kScanMode;
}

bool CStitchSettingDialogCntr::canDeleteFocalLengthData() const
{
    // Built-in lenses cannot be deleted, and neither can an empty selection, which reads as false.
    return LensAt(myModel->lensArray(), myModel->currentIndex()).value(prefkeys::kIsUserEdit).toBool();
}

std::optional<QVariantMap> CStitchSettingDialogCntr::focalLengthData() const
{
    const QVariantMap lens = LensAt(myModel->lensArray(), myModel->currentIndex());
    if (lens.isEmpty())
        return std::nullopt;
    return lens;
}

// Tells whether the dialog's values would change the stitching. Lenses are compared by focal
// length alone: swapping one 50 mm lens for another with a different name is no change here,
// although showDialog still stores it. No lens counts as 0 mm.
bool CStitchSettingDialogCntr::isSettingChanged() const
{
    if (!mainModel)
        return false;
    if (myModel->shootingMode() != mainModel->shootingMode())
        return true;
    if (myModel->isAuto())
        return false;
    const int chosen = LensAt(myModel->lensArray(), myModel->currentIndex()).value(prefkeys::kFocalLength).toInt();
    const std::optional<QVariantMap>& held = mainModel->focalLengthData();
    const int current = held ? held->value(prefkeys::kFocalLength).toInt() : 0;
    return chosen != current;
}

// Returns false only if the user refuses to give up the existing stitch. It has to run before
// showDialog writes the values back, since afterwards the two models agree and no question would
// be asked.
bool CStitchSettingDialogCntr::checkSettingData()
{
    if (!isSettingChanged() || !mainCntr_ || !mainCntr_->isStitched())
        return true;
    if (!RunOKCancelQuestion("#WarningMsg_20003"))
        return false;
    mainCntr_->resetStitch();
    return true;
}

void CStitchSettingDialogCntr::setDefaultShootingMode()
{
    CPreferences::sharedPreferences()->setDefaultShootingMode(myModel->shootingMode());
}

int CStitchSettingDialogCntr::showLensDialog(QWidget* outerWindow)
{
    CLensDialogCntr* lens = CLensDialogCntr::sharedLensDialogCntr();
    lens->centeringWindow(outerWindow, nullptr);
    const int result = lens->showDialog();
    if (result == CStitchSettingDialogWinCntr::kResultOK) {
        // The list is sorted again before the search, as the new lens can land anywhere in it.
        // Cancel leaves both list and selection alone.
        update_mymodel_lensarray();
        // The lens the user has just added is the one meant: the preferences append it last.
        const QVariantList stored = CPreferences::sharedPreferences()->lensArray();
        // With 35, 50 and a newly added 48 mm stored, the last one is found at position 1. Among
        // identical entries the last is taken, which is where the stable sort puts the new one.
        myModel->setCurrentIndex(stored.isEmpty() ? -1 : int(myModel->lensArray().lastIndexOf(stored.last())));
    }
    return result;
}

void CStitchSettingDialogCntr::deleteLens()
{
    if (!RunOKCancelQuestion("#WarningMsg_20002"))
        return;
    // The preferences count their lenses in their own order.
    const QVariant chosen = myModel->lensArray().value(myModel->currentIndex());
    // The lens is looked up by its contents, because the dialog's index counts in sorted order and
    // could name a different lens in the preferences.
    CPreferences::sharedPreferences()->deleteLens(int(CPreferences::sharedPreferences()->lensArray().indexOf(chosen)));
    update_mymodel_lensarray();
    // The index stays, so the next lens in the list moves into the selection. Only when the last
    // was deleted does it step back: of five lenses, index 4 becomes 3, and an emptied list gives
    // -1.
    if (myModel->currentIndex() >= myModel->lensArray().size())
        myModel->setCurrentIndex(int(myModel->lensArray().size()) - 1);
}
