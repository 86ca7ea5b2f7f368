/*
 * Creates the one shared settings object on first use and deletes it on release; pointers taken
 * earlier must not be used after that.
 */
#include "CAdjustingDialogModel.h"

#include <memory>

namespace {
std::unique_ptr<CAdjustingDialogModel>& theModel()
{
    static std::unique_ptr<CAdjustingDialogModel> instance;
    return instance;
}
}  // namespace

CAdjustingDialogModel* CAdjustingDialogModel::sharedAdjustingDialogModel()
{
    auto& instance = theModel();
    if (!instance)
        instance = std::make_unique<CAdjustingDialogModel>();
    return instance.get();
}

void CAdjustingDialogModel::releaseShared()
{
    theModel().reset();
}
