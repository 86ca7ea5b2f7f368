/*
 * Runs the options dialog by joining its window and its model, which are shared instances too.
 * showDialog runs the window modally; OK there writes the chosen size back through setMiddleSize,
 * and the model's two sizes are then compared.
 */
#include "COptionDialogCntr.h"

#include "common/SharedInstance.h"

#include "COptionDialogModel.h"
#include "COptionDialogWinCntr.h"
#include "prefs/CPreferences.h"
#include "ui/AlertService.h"
#include "ui/StringsTable.h"

COptionDialogCntr* COptionDialogCntr::sharedOptionDialogCntr()
{
    return SharedInstance<COptionDialogCntr>::get();
}

void COptionDialogCntr::releaseShared()
{
    // The controller goes first because it holds plain pointers to the other two.
    SharedInstance<COptionDialogCntr>::release();
    COptionDialogWinCntr::releaseShared();
    COptionDialogModel::releaseShared();
}

COptionDialogCntr::COptionDialogCntr()
    : preferences(CPreferences::sharedPreferences()),
      myWinCntr(COptionDialogWinCntr::sharedOptionDialogWinCntr()),
      myModel(COptionDialogModel::sharedOptionDialogModel())
{
    myWinCntr->setModelCntr(this);
    // Both sizes start equal, so they differ only once another size is set.
    myModel->setInitialMiddleSize(preferences->middleSize());
    myModel->setMiddleSize(preferences->middleSize());
}

void COptionDialogCntr::centeringWindow(QWidget* outerWindow, QObject* sender)
{
    myWinCntr->centeringWindow(outerWindow, sender);
}

int COptionDialogCntr::showDialog()
{
    const int result = myWinCntr->showDialog();
    // With an initial 400, OK on 800 warns and stores 800, while OK on 400 does neither.
    if (result == COptionDialogWinCntr::kResultOK && myModel->middleSize() != myModel->initialMiddleSize()) {
        platform::RunErrorAlert("#WarningMsg_20009");
        preferences->setMiddleSize(myModel->middleSize());
    }
    myWinCntr->closeDialog();
    return result;
}

int COptionDialogCntr::middleSize() const
{
    return myModel->middleSize();
}

void COptionDialogCntr::setMiddleSize(int size)
{
    myModel->setMiddleSize(size);
}
