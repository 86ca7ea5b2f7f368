#include "ResetGuard.h"

#include "model/CQLTImageModel.h"
#include "model/CQLTStitch.h"
#include "ui/AlertService.h"
#include "ui/StringsTable.h"

bool AskResetStitching()
{
    CQLTStitch* bridge = CQLTStitch::GetCurrent();
    CQLTImageModel* model = CQLTImageModel::GetCurrent();
    if (!model || !model->isStitched()) {
        // A merge stopped before its first join has nothing to lose, but its engine state must
        // not be resumed over photos that have changed.
        if (bridge)
            bridge->terminate();
        return true;
    }
    // A result is asked about whether or not the engine still holds its state: either way it
    // belongs to the photos as they are now.
    platform::AlertRequest request;
    request.style = platform::AlertStyle::Critical;
    request.message = platform::LocalizedString("#WarningMsg_20010");
    request.defaultButton = platform::LocalizedString("#AlertOKButtons_Yes");
    request.otherButton = platform::LocalizedString("#AlertCancelButtons_No");
    if (platform::AlertService::shared().runAlert(request) != platform::kAlertDefaultReturn)
        return false;
    if (bridge)
        bridge->discardStitch();
    else
        model->clearStitchData();
    return true;
}
