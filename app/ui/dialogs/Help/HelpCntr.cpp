/*
 * Hands each request to the shared help window, fetched anew because releaseShared may have
 * deleted the last one.
 */
#include "HelpCntr.h"

#include "HelpWindowCntr.h"

HelpCntr* HelpCntr::sharedHelpCntr()
{
    static HelpCntr theHelpCntr;
    return &theHelpCntr;
}

void HelpCntr::showHelpWindowWithOuterWindow(QWidget* outerWindow, bool isModal)
{
    winCntr = HelpWindowCntr::sharedHelpWindowCntr();
    winCntr->showHelpWindowWithOuterWindow(outerWindow, isModal);
}
