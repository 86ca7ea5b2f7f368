/*
 * Stands between the dialog window, the dialog's working model and the current image model.
 * showDialog copies the settings in, runs the window, then writes the reduction rate and the saved
 * size back. Crop changes reach the image model at once, while a display format gets there only
 * through applyDisplayFormat. The saved size is derived from the original size and the percentage,
 * so methods that change either of these recompute it.
 */
#include "CAdjustingDialogCntr.h"

#include "common/SharedInstance.h"

#include "CAdjustingDialogModel.h"
#include "CAdjustingDialogWinCntr.h"
#include "common/MainCntrServices.h"
#include "model/CQLTImageModel.h"
#include "ui/AlertService.h"
#include "ui/NotificationCenter.h"
#include "ui/NotificationNames.h"
#include "ui/StringsTable.h"

namespace {

// The smallest saved image, each way.
constexpr int kMinimumSide = 100;

}  // namespace

CAdjustingDialogCntr* CAdjustingDialogCntr::sharedAdjustingDialogCntr()
{
    return SharedInstance<CAdjustingDialogCntr>::get();
}

// Answers null unless showDialog is under way, even when the shared controller already exists.
const CAdjustingDialogCntr* CAdjustingDialogCntr::showing()
{
    const CAdjustingDialogCntr* dialog = SharedInstance<CAdjustingDialogCntr>::existing();
    return dialog && dialog->_showing ? dialog : nullptr;
}

void CAdjustingDialogCntr::releaseShared()
{
    // The controller goes first, since it works through the other two.
    SharedInstance<CAdjustingDialogCntr>::release();
    CAdjustingDialogWinCntr::releaseShared();
    CAdjustingDialogModel::releaseShared();
}

CAdjustingDialogCntr::CAdjustingDialogCntr()
    : myWinCntr(CAdjustingDialogWinCntr::sharedAdjustingDialogWinCntr()),
      myModel(CAdjustingDialogModel::sharedAdjustingDialogModel())
{
    myWinCntr->setModelCntr(this);
}

CQLTImageModel* CAdjustingDialogCntr::mainModel() const
{
    return CQLTImageModel::GetCurrent();
}

void CAdjustingDialogCntr::settingWindow(QWidget* mainWindow, QObject* sender)
{
    myWinCntr->settingWindow(mainWindow, sender);
}

void CAdjustingDialogCntr::showDialog()
{
    setup_mymodel();
    // Raised only after setup_mymodel, so the recalculation in there posts no status update; the
    // single post below goes out when all the values are in place.
    _showing = true;
    platform::NotificationCenter::defaultCenter().postNotificationName(platform::notify::kUpdateStatus, nullptr);
    myWinCntr->showDialog();
    _showing = false;
    // The model is fetched anew, as the current one may have changed or gone while the dialog ran.
    if (CQLTImageModel* model = mainModel()) {
        model->setReductionRate(myModel->reductionRate());
        model->setSaveImageSize(myModel->saveImageSize());
    }
}

void CAdjustingDialogCntr::setup_mymodel()
{
    // Without a current model the working model keeps its earlier values, and the size is computed
    // from those.
    if (CQLTImageModel* model = mainModel()) {
        myModel->setReductionRate(model->reductionRate());
        myModel->setSaveImageSizeOrg(model->saveImageSizeOrg());
        myModel->setDisplayFormat(model->displayFormat());
        myModel->setIsCrop(model->isCrop() ? 1 : 0);
        myModel->setIsChangedCropRect(model->isChangedCropRect());
    }
    update_save_imagesize_mymodel();
}

void CAdjustingDialogCntr::update_save_imagesize_mymodel()
{
    const QSizeF org = myModel->saveImageSizeOrg();
    const double ratio = myModel->reductionRate();
    // The rate is a percentage: 50 with an original of 4000 x 3000 gives 2000 x 1500. Fractions
    // are kept, so 33 percent of 250 is 82.5.
    myModel->setSaveImageSize(QSizeF(ratio * org.width() / 100, ratio * org.height() / 100));
    // The status bar follows the size while the dialog shows.
    if (_showing)
        platform::NotificationCenter::defaultCenter().postNotificationName(platform::notify::kUpdateStatus, nullptr);
}

void CAdjustingDialogCntr::takeSaveImageSizeOrg()
{
    if (CQLTImageModel* model = mainModel())
        myModel->setSaveImageSizeOrg(model->saveImageSizeOrg());
    update_save_imagesize_mymodel();
}

void CAdjustingDialogCntr::setIsCrop(bool crop)
{
    myModel->setIsCrop(crop ? 1 : 0);
    if (CQLTImageModel* model = mainModel())
        model->setIsCrop(crop);
    if (_mainCntr)
        _mainCntr->changeIsCrop();
    // Fetched last, so that whatever the image model and the main controller changed in the
    // original size for the crop is taken in.
    takeSaveImageSizeOrg();
}

void CAdjustingDialogCntr::setReductionRate(int percent)
{
    myModel->setReductionRate(percent);
    update_save_imagesize_mymodel();
}

void CAdjustingDialogCntr::setSaveImageSize(const QSizeF& size)
{
    // Stored as given: the rate stays the same and no status update is posted. The next
    // recalculation overwrites it.
    myModel->setSaveImageSize(size);
}

void CAdjustingDialogCntr::setDisplayFormat(int format)
{
    myModel->setDisplayFormat(format);
}

bool CAdjustingDialogCntr::isCrop() const
{
    return myModel->isCrop() != 0;
}

QSizeF CAdjustingDialogCntr::saveImageSize() const
{
    return myModel->saveImageSize();
}

int CAdjustingDialogCntr::reductionRate() const
{
    return myModel->reductionRate();
}

int CAdjustingDialogCntr::displayFormat() const
{
    return myModel->displayFormat();
}

bool CAdjustingDialogCntr::canReset() const
{
    return myModel->isCrop() && myModel->isChangedCropRect();
}

bool CAdjustingDialogCntr::canApply() const
{
    const CQLTImageModel* model = mainModel();
    // There is something to apply only while the format chosen in the dialog differs from the
    // image model's.
    return model && myModel->displayFormat() != model->displayFormat();
}

bool CAdjustingDialogCntr::canEditDispFormat() const
{
    const CQLTImageModel* model = mainModel();
    return model && model->shootingMode() == 0;
}

void CAdjustingDialogCntr::applyDisplayFormat()
{
    CQLTImageModel* model = mainModel();
    if (!model)
        return;
    // The new format has to be in the image model before the main controller is called. If there
    // is no controller or it answers false, the former one is put back; the working model keeps
    // the user's choice, so canApply still answers true.
    const int former = model->displayFormat();
    model->setDisplayFormat(myModel->displayFormat());
    if (_mainCntr && _mainCntr->applyDisplayFormat())
        takeSaveImageSizeOrg();
    else
        model->setDisplayFormat(former);
}

void CAdjustingDialogCntr::resetCropRect()
{
    // Cleared in both models: canReset reads the working copy, and the next setup_mymodel copies
    // the flag from the image model again.
    myModel->setIsChangedCropRect(false);
    if (CQLTImageModel* model = mainModel())
        model->setIsChangedCropRect(false);
    if (_mainCntr)
        _mainCntr->resetCropRect();
    takeSaveImageSizeOrg();
}

bool CAdjustingDialogCntr::checkAdjustingData() const
{
    const int ratio = myModel->reductionRate();
    // Accepts 1 to 100, so the picture can be reduced but not enlarged.
    if (ratio <= 0 || ratio > 100) {
        platform::RunWarningAlert(platform::LocalizedString("#WarningMsg_20011"));
        return false;
    }
    const QSizeF size = myModel->saveImageSize();
    // Both sides must reach the minimum: 10 percent of 900 x 1200 is 90 x 120 and is refused for
    // its width, while exactly 100 x 100 passes.
    if (size.width() < kMinimumSide || size.height() < kMinimumSide) {
        // The message text carries a %d, filled here by text replacement so that the number shown
        // follows the constant.
        platform::RunWarningAlert(platform::LocalizedString("#WarningMsg_20012").replace("%d", QString::number(kMinimumSide)));
        return false;
    }
    return true;
}
