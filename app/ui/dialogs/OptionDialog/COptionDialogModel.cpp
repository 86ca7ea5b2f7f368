/*
 * Keeps the one model of the options dialog, made on first request; releaseShared invalidates
 * pointers handed out earlier, and the next model starts again at 400.
 */
#include "COptionDialogModel.h"

#include <memory>

namespace {
std::unique_ptr<COptionDialogModel>& theOptionDialogModel()
{
    static std::unique_ptr<COptionDialogModel> instance;
    return instance;
}
}  // namespace

COptionDialogModel* COptionDialogModel::sharedOptionDialogModel()
{
    auto& instance = theOptionDialogModel();
    if (!instance)
        instance = std::make_unique<COptionDialogModel>();
    return instance.get();
}

void COptionDialogModel::releaseShared()
{
    theOptionDialogModel().reset();
}
