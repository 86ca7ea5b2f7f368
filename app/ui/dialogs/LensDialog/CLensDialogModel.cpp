/*
 * Creates the single instance on the first call; callers share its values.
 */
#include "CLensDialogModel.h"

CLensDialogModel* CLensDialogModel::sharedLensDialogModel()
{
    static CLensDialogModel model;
    return &model;
}
