/*
 * Gives the adjusting dialog's model as one shared object, fetched and released through
 * SharedInstance.
 */
#include "CAdjustingDialogModel.h"

#include "common/SharedInstance.h"

CAdjustingDialogModel* CAdjustingDialogModel::sharedAdjustingDialogModel()
{
    return SharedInstance<CAdjustingDialogModel>::get();
}

void CAdjustingDialogModel::releaseShared()
{
    SharedInstance<CAdjustingDialogModel>::release();
}
