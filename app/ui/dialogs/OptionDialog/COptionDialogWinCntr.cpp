/*
 * Builds the options window and translates between pop-up rows and preview sizes through one
 * table. showDialog selects the row for the controller's current size and runs the window; clickOK
 * turns the selected row back into a size and hands it to the controller. The controller must be
 * set beforehand, or the choice is dropped.
 */
#include "COptionDialogWinCntr.h"

#include "common/SharedInstance.h"

#include "COptionDialogCntr.h"
#include "ui/InternalError.h"
#include "ui/StringsTable.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

struct SizeItem {
    int size;
    const char* titleKey;
};

// The order here is the pop-up's row order, so 800 is row 2. The lookups below use a literal 3 as
// their bound, which must change with the table.
constexpr SizeItem kSizes[] = {
    {200, "#ImageSizePopupMenu_200X200"},
    {400, "#ImageSizePopupMenu_400X400"},
    {800, "#ImageSizePopupMenu_800X800"},
};

}  // namespace

COptionDialogWinCntr* COptionDialogWinCntr::sharedOptionDialogWinCntr()
{
    return SharedInstance<COptionDialogWinCntr>::get();
}

void COptionDialogWinCntr::releaseShared()
{
    SharedInstance<COptionDialogWinCntr>::release();
}

COptionDialogWinCntr::COptionDialogWinCntr()
{
    mTxtExplanation = new QLabel(this);
    mTxtExplanation->setWordWrap(true);
    mPopUpMiddleSize = new QComboBox(this);
    QHBoxLayout* buttons = makeButtonRow();
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(20, 18, 20, 14);
    layout->setVerticalSpacing(12);
    layout->addWidget(mTxtExplanation, 0, 0);
    layout->addWidget(mPopUpMiddleSize, 1, 0, Qt::AlignLeft);
    layout->addLayout(buttons, 2, 0);
    // Comes last because it fills the label and pop-up made above.
    awakeFromNib();
}

void COptionDialogWinCntr::awakeFromNib()
{
    setWindowTitle(platform::LocalizedString("#OptionDialog_Options"));
    mTxtExplanation->setText(platform::LocalizedString("#OptionDialog_SizeOfImageInWindowWhenNotEnlargedOrReduced"));
    mBtnOK->setText(platform::LocalizedString("#OptionDialog_OK"));
    mBtnCancel->setText(platform::LocalizedString("#OptionDialog_Cancel"));
    mBtnHelp->setText(platform::LocalizedString("#OptionDialog_Help"));
    // Emptied first so that a repeated call would not double the rows.
    mPopUpMiddleSize->clear();
    for (const SizeItem& item : kSizes)
        mPopUpMiddleSize->addItem(platform::LocalizedString(item.titleKey));
    setFixedWidth(380);
}

int COptionDialogWinCntr::itemForSize(int size)
{
    for (int item = 0; item < 3; ++item) {
        if (kSizes[item].size == size)
            return item;
    }
    platform::ReportInternalError("MiddleSizePopUpError!");
    // Row 1 is the 400 entry.
    return 1;
}

int COptionDialogWinCntr::sizeForItem(int item)
{
    // The lower bound catches the -1 that QComboBox gives when nothing is selected.
    if (item >= 0 && item < 3)
        return kSizes[item].size;
    platform::ReportInternalError("MiddleSizePopUpError!");
    return 400;
}

int COptionDialogWinCntr::showDialog()
{
    // Selecting again on each showing discards a row left over from a cancelled run.
    mPopUpMiddleSize->setCurrentIndex(itemForSize(myModelCntr ? myModelCntr->middleSize() : 400));
    return runModal();
}

void COptionDialogWinCntr::closeDialog()
{
    hide();
}

void COptionDialogWinCntr::clickOK()
{
    // Written before the dialog ends, because the controller compares the sizes once showDialog
    // returns.
    if (myModelCntr)
        myModelCntr->setMiddleSize(sizeForItem(mPopUpMiddleSize->currentIndex()));
    done(kResultOK);
}

bool COptionDialogWinCntr::hasShared()
{
    return SharedInstance<COptionDialogWinCntr>::existing() != nullptr;
}
