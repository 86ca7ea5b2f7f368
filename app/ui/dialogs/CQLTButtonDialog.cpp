/*
 * Builds the shared button row and modal run for dialogs that supply their own fields; a subclass
 * lays out the row, names the buttons and decides in clickOK when to call done.
 */
#include "CQLTButtonDialog.h"

#include "ui/ModalRun.h"
#include "common/WindowCentering.h"
#include "dialogs/Help/HelpCntr.h"

#include <QHBoxLayout>
#include <QPushButton>

QHBoxLayout* CQLTButtonDialog::makeButtonRow()
{
    mBtnHelp = new QPushButton(this);
    mBtnCancel = new QPushButton(this);
    mBtnOK = new QPushButton(this);
    mBtnOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(mBtnHelp);
    buttons->addStretch(1);
    buttons->addWidget(mBtnCancel);
    buttons->addWidget(mBtnOK);
    connect(mBtnOK, &QPushButton::clicked, this, [this] { clickOK(); });
    connect(mBtnCancel, &QPushButton::clicked, this, [this] { clickCancel(); });
    connect(mBtnHelp, &QPushButton::clicked, this, [this] { clickHelp(); });
    return buttons;
}

void CQLTButtonDialog::centeringWindow(QWidget* outerWindow, QObject*)
{
    // Gives the window its laid-out size first, since centring depends on it.
    adjustSize();
    ::centeringWindow(this, outerWindow);
}

int CQLTButtonDialog::runModal()
{
    // QDialog's own rejection code, 0, comes out as 1002 here.
    return platform::RunModal(*this) == kResultOK ? kResultOK : kResultCancel;
}

void CQLTButtonDialog::clickCancel()
{
    done(kResultCancel);
}

void CQLTButtonDialog::clickHelp()
{
    HelpCntr::sharedHelpCntr()->showHelpWindowWithOuterWindow(this, true);
}
