/*
 * Releases the shared dialog and window controllers together at termination, and tells whether one
 * of them still exists.
 */
#include "SharedWindows.h"

#include "dialogs/AdjustingDialog/CAdjustingDialogCntr.h"
#include "dialogs/AdjustingDialog/CAdjustingDialogWinCntr.h"
#include "dialogs/Help/CAboutBoxWinCtrl.h"
#include "dialogs/Help/HelpWindowCntr.h"
#include "dialogs/OptionDialog/COptionDialogCntr.h"
#include "dialogs/OptionDialog/COptionDialogWinCntr.h"

void ReleaseSharedWindowControllers()
{
    CAdjustingDialogCntr::releaseShared();
    HelpWindowCntr::releaseShared();
    COptionDialogCntr::releaseShared();
    CAboutBoxWinCtrl::releaseShared();
}

bool AnySharedWindowController()
{
    // The adjusting and option dialogs are released through their dialog controllers but looked up
    // here through their window controllers.
    return CAdjustingDialogWinCntr::hasShared() || HelpWindowCntr::hasShared() || COptionDialogWinCntr::hasShared() ||
           CAboutBoxWinCtrl::hasSharedAboutBox();
}
