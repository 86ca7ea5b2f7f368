/*
 * Routes both access to the shared model and its release through SharedInstance.
 */
#include "COptionDialogModel.h"

#include "common/SharedInstance.h"

COptionDialogModel* COptionDialogModel::sharedOptionDialogModel()
{
    return SharedInstance<COptionDialogModel>::get();
}

void COptionDialogModel::releaseShared()
{
    SharedInstance<COptionDialogModel>::release();
}
