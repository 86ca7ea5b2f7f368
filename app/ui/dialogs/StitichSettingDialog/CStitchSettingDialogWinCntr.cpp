/*
 * Turns clicks in the merge settings window into calls on the controller, then redraws the widgets
 * from the controller's answers. The window keeps no setting of its own: a handler passes the
 * change on first and refreshes afterwards, because the refresh methods read the mode, the lens
 * list and the permissions back through myModelCntr. One table ties the modes to their radio
 * buttons, titles and pictures. With no controller set, mode 0 is shown and the lens controls are
 * disabled.
 */
#include "CStitchSettingDialogWinCntr.h"

#include "CStitchSettingDialogCntr.h"
#include "ui/InternalError.h"
#include "ui/Pictures.h"
#include "ui/StringsTable.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// One line per mode. The tag is the button's id in the group and here is the mode plus 1, so mode
// 1 has tag 2 and picture M5_02.
struct ShootingModeRow {
    int mode;
    int tag;
    const char* titleKey;
    const char* picture;
};

// The constructor, the titles and both lookups walk this table, so its order is the order of the
// buttons from top to bottom. Tags must be unique and not -1, which QButtonGroup uses for no
// button.
constexpr ShootingModeRow kShootingModes[] = {
    {0, 1, "#SettingDialog_PanningSceneryEtc", "M5_01"},
    {1, 2, "#SettingDialog_ParallelCameraMovementDocumentsEtc", "M5_02"},
    {2, 3, "#SettingDialog_ImagesScannedInSections", "M5_03"},
};

// The row of a mode; damaged preferences can supply others, which show as mode 0.
const ShootingModeRow& RowOfMode(int mode)
{
    for (const ShootingModeRow& row : kShootingModes) {
        if (row.mode == mode)
            return row;
    }
    platform::ReportInternalError("ShootingModeError!");
    return kShootingModes[0];
}

}  // namespace

// The first call builds a widget, so the QApplication must exist by then.
CStitchSettingDialogWinCntr* CStitchSettingDialogWinCntr::sharedStitchSettingDialogWinCntr()
{
    static CStitchSettingDialogWinCntr* window = new CStitchSettingDialogWinCntr;  // kept for the process's life
    return window;
}

// Creates the widgets, lays them out and connects them; the texts come last, once the widgets they
// go on exist.
CStitchSettingDialogWinCntr::CStitchSettingDialogWinCntr()
{
    mTxtShootingMode = new QLabel(this);
    mMrxShootingMode = new QButtonGroup(this);
    auto* modes = new QVBoxLayout;
    for (const ShootingModeRow& row : kShootingModes) {
        auto* cell = new QRadioButton(this);
        mMrxShootingMode->addButton(cell, row.tag);
        modes->addWidget(cell);
    }
    modes->addStretch(1);
    mImgView = new QLabel(this);
    // The size is fixed so that changing the picture, or showing none, doesn't shift the rest of
    // the layout.
    mImgView->setFixedSize(168, 112);
    mImgView->setAlignment(Qt::AlignCenter);
    mImgView->setFrameShape(QFrame::StyledPanel);
    mBtnDefaultShootingModeSetting = new QPushButton(this);
    mTxtFocalLength = new QLabel(this);
    mPopUpFocalLength = new QComboBox(this);
    mPopUpFocalLength->setMinimumWidth(220);
    mBtnAdd = new QPushButton(this);
    mBtnDelete = new QPushButton(this);
    QHBoxLayout* buttons = makeButtonRow();

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(20, 18, 20, 14);
    layout->setHorizontalSpacing(14);
    layout->setVerticalSpacing(10);
    layout->addWidget(mTxtShootingMode, 0, 0, 1, 2);
    layout->addLayout(modes, 1, 0);
    layout->addWidget(mImgView, 1, 1, Qt::AlignRight | Qt::AlignTop);
    layout->addWidget(mBtnDefaultShootingModeSetting, 2, 0, 1, 2, Qt::AlignLeft);
    layout->addWidget(mTxtFocalLength, 3, 0, 1, 2);
    auto* lens = new QHBoxLayout;
    lens->addWidget(mPopUpFocalLength, 1);
    lens->addWidget(mBtnAdd);
    lens->addWidget(mBtnDelete);
    layout->addLayout(lens, 4, 0, 1, 2);
    layout->addLayout(buttons, 5, 0, 1, 2);

    // idClicked comes only from a user's click, so the setChecked call in showShootingMode doesn't
    // lead back into changeShootingMode.
    connect(mMrxShootingMode, &QButtonGroup::idClicked, this, [this] { changeShootingMode(); });
    // activated is sent only for a user's choice. With currentIndexChanged, the clear in
    // rebuildPopUp would send -1 to the controller and lose the selection before it is read back.
    connect(mPopUpFocalLength, &QComboBox::activated, this, [this] { changeFocalLength(); });
    connect(mBtnAdd, &QPushButton::clicked, this, [this] { clickAdd(); });
    connect(mBtnDelete, &QPushButton::clicked, this, [this] { clickDelete(); });
    connect(mBtnDefaultShootingModeSetting, &QPushButton::clicked, this, [this] { setDefaultShootingMode(); });
    awakeFromNib();
}

void CStitchSettingDialogWinCntr::awakeFromNib()
{
    setWindowTitle(platform::LocalizedString("#SettingDialog_MergeSettings"));
    mTxtFocalLength->setText(platform::LocalizedString("#SettingDialog_FocalLength35MmFilmEquivalent"));
    mTxtShootingMode->setText(platform::LocalizedString("#SettingDialog_ShootingTechniqueSetting"));
    for (const ShootingModeRow& row : kShootingModes)
        mMrxShootingMode->button(row.tag)->setText(platform::LocalizedString(row.titleKey));
    mBtnOK->setText(platform::LocalizedString("#SettingDialog_OK"));
    mBtnCancel->setText(platform::LocalizedString("#SettingDialog_Cancel"));
    mBtnDelete->setText(platform::LocalizedString("#SettingDialog_Clear"));
    mBtnDefaultShootingModeSetting->setText(platform::LocalizedString("#SettingDialog_UseAsDefault"));
    mBtnAdd->setText(platform::LocalizedString("#SettingDialog_Add"));
    mBtnHelp->setText(platform::LocalizedString("#SettingDialog_Help"));
}

// An unknown mode gives the cell of mode 0 rather than null. The cast holds because the
// constructor puts only radio buttons into the group.
QRadioButton* CStitchSettingDialogWinCntr::shootingModeCell(int mode) const
{
    return static_cast<QRadioButton*>(mMrxShootingMode->button(RowOfMode(mode).tag));
}

// The same window serves every opening, so its widgets are refreshed from the controller before
// the modal loop starts; otherwise they would still show the previous state.
int CStitchSettingDialogWinCntr::showDialog()
{
    showShootingMode();
    updateDefaultButton();
    rebuildPopUp();
    updateFocalLengthArea();
    return runModal();
}

void CStitchSettingDialogWinCntr::showShootingMode()
{
    const ShootingModeRow& row = RowOfMode(myModelCntr ? myModelCntr->shootingMode() : 0);
    // The group is exclusive, so checking this button unchecks the one before.
    mMrxShootingMode->button(row.tag)->setChecked(true);
    const QImage picture = platform::ImageNamed(row.picture);
    // A null picture clears the label, so the previous mode's picture doesn't stay next to the new
    // choice.
    mImgView->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
}

void CStitchSettingDialogWinCntr::rebuildPopUp()
{
    if (!myModelCntr)
        return;
    // Emptying first keeps the old entries from being listed twice, and the index is set last
    // because it refers to the new entries.
    mPopUpFocalLength->clear();
    mPopUpFocalLength->addItems(myModelCntr->lensDispStringArray());
    mPopUpFocalLength->setCurrentIndex(myModelCntr->currentIndex());
}

// Delete needs two permissions, editing in general and deletion of the selected lens, so it can be
// grey while Add is active.
void CStitchSettingDialogWinCntr::updateFocalLengthArea()
{
    const bool editable = myModelCntr && myModelCntr->canEditFocalLengthData();
    mPopUpFocalLength->setEnabled(editable);
    mBtnAdd->setEnabled(editable);
    mBtnDelete->setEnabled(editable && myModelCntr->canDeleteFocalLengthData());
}

void CStitchSettingDialogWinCntr::updateDeleteButton()
{
    updateFocalLengthArea();
}

// The button is active only while the chosen mode differs from the default.
void CStitchSettingDialogWinCntr::updateDefaultButton()
{
    mBtnDefaultShootingModeSetting->setEnabled(myModelCntr && !myModelCntr->isDefaultShootingMode());
}

void CStitchSettingDialogWinCntr::changeShootingMode()
{
    // The id is -1 when no button is checked; that matches no row, so the error is reported and
    // mode 0 is stored.
    const int tag = mMrxShootingMode->checkedId();
    int mode = 0;
    bool known = false;
    for (const ShootingModeRow& row : kShootingModes) {
        if (row.tag == tag) {
            mode = row.mode;
            known = true;
        }
    }
    if (!known)
        platform::ReportInternalError("ShootingModeError!");
    if (myModelCntr)
        myModelCntr->setShootingMode(mode);
    // These three ask the controller again, so they must follow setShootingMode. The last one also
    // sets the button back to the mode the controller actually holds.
    updateFocalLengthArea();
    updateDefaultButton();
    showShootingMode();
}

void CStitchSettingDialogWinCntr::changeFocalLength()
{
    if (myModelCntr)
        myModelCntr->setCurrentIndex(mPopUpFocalLength->currentIndex());
    // Whether a lens can be deleted depends on the selection, so it is asked again after each
    // choice.
    updateDeleteButton();
}

void CStitchSettingDialogWinCntr::clickAdd()
{
    if (!myModelCntr)
        return;
    // The list is rebuilt only after OK; any other result leaves the entries and the selection
    // alone.
    if (myModelCntr->showLensDialog(this) == kResultOK)
        rebuildPopUp();
    updateDeleteButton();
}

void CStitchSettingDialogWinCntr::clickDelete()
{
    if (!myModelCntr)
        return;
    myModelCntr->deleteLens();
    // The selection after a deletion is the controller's currentIndex, not the pop-up's old
    // position.
    rebuildPopUp();
    updateDeleteButton();
}

void CStitchSettingDialogWinCntr::setDefaultShootingMode()
{
    if (myModelCntr)
        myModelCntr->setDefaultShootingMode();
    updateDefaultButton();
}

// A false answer from checkSettingData leaves the window open with the user's choices intact.
void CStitchSettingDialogWinCntr::clickOK()
{
    if (!myModelCntr || myModelCntr->checkSettingData())
        done(kResultOK);
}
