#include "ResetGuard.h"

#include "model/CQLTImageModel.h"
#include "model/CQLTStitch.h"
#include "ui/AlertService.h"
#include "ui/StringsTable.h"

bool AskResetStitching()
{
    CQLTStitch* bridge = CQLTStitch::GetCurrent();
    if (!bridge || !bridge->isInitialized())
        return true;
    CQLTImageModel* model = CQLTImageModel::GetCurrent();
    if (!model || !model->isStitched())
        return true;
    platform::AlertRequest request;
    request.style = platform::AlertStyle::Critical;
    request.message = platform::LocalizedString("#WarningMsg_20010");
    request.defaultButton = platform::LocalizedString("#AlertOKButtons_Yes");
    request.otherButton = platform::LocalizedString("#AlertCancelButtons_No");
    if (platform::AlertService::shared().runAlert(request) != platform::kAlertDefaultReturn)
        return false;
    model->clearStitchData();
    bridge->terminate();
    return true;
}
