/*
 * Builds the adjusting window in code and keeps its controls in step with the controller behind
 * myModelCntr. What the user changes goes to the controller, and the update_ methods read the
 * outcome back, so the controller decides which buttons are enabled and what size is shown.
 * setModelCntr() has to come first, then settingWindow(), which fits the height to the format
 * group and places the window, then showDialog(), which loads the controls and runs it modally.
 * Closing goes through clickClose(), which may refuse and leave the window open.
 */
#include "CAdjustingDialogWinCntr.h"

#include "common/SharedInstance.h"

#include "ui/ModalRun.h"
#include "CAdjustingDialogCntr.h"
#include "InputReduceRatioFormatter.h"
#include "dialogs/Help/HelpCntr.h"
#include "model/CQLTImageModel.h"
#include "ui/AlertService.h"
#include "ui/StringsTable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>

#include <algorithm>
#include <QVBoxLayout>

namespace {

// Button ids within the group, one above the controller's format values: format 0 is Normal and 1
// is Wide. update_matrix_button() and changeDisplayFormat() translate between the two, so a change
// here touches both.
enum { kTagNormal = 1, kTagWide = 2 };
// Below the display-format group: the row of Help and Close.
constexpr int kButtonRowHeight = 40;

// A stepper beside the ratio field: the arrows of a spin box without its own text.
class CStepper : public QSpinBox {
public:
    // The subclass is needed because lineEdit() is protected in QAbstractSpinBox. The range equals
    // the ratios that pass the check on Close, and without wrapping the arrows stop at 1 and 100.
    explicit CStepper(QWidget* parent) : QSpinBox(parent)
    {
        lineEdit()->setVisible(false);
        setFrame(false);
        setFixedWidth(18);
        setRange(1, 100);
        setWrapping(false);
    }
};

QLabel* Label(QWidget* parent, Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter)
{
    auto* label = new QLabel(parent);
    label->setAlignment(alignment);
    return label;
}

QLineEdit* SizeField(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setReadOnly(true);  // the size follows from the ratio
    field->setFixedWidth(70);
    field->setAlignment(Qt::AlignRight);
    return field;
}

}  // namespace

CAdjustingDialogWinCntr* CAdjustingDialogWinCntr::sharedAdjustingDialogWinCntr()
{
    return SharedInstance<CAdjustingDialogWinCntr>::get();
}

void CAdjustingDialogWinCntr::releaseShared()
{
    SharedInstance<CAdjustingDialogWinCntr>::release();
}

CAdjustingDialogWinCntr::CAdjustingDialogWinCntr()
{
    setModal(true);
    // The crop switch and its reset.
    auto* top = new QWidget(this);
    mSwtchCrop = new QCheckBox(top);
    mBtnReset = new QPushButton(top);
    mTxtImageSize = Label(top, Qt::AlignLeft | Qt::AlignVCenter);
    mTxtReductionRatio = Label(top);
    mReductionRatioTextField = new QLineEdit(top);
    mReductionRatioTextField->setFixedWidth(48);
    mReductionRatioTextField->setAlignment(Qt::AlignRight);
    // The field is the validator's parent and deletes it along with itself.
    mReductionRatioTextField->setValidator(new InputReduceRatioFormatter(mReductionRatioTextField));
    mStprReductionRatio = new CStepper(top);
    mTxtPercent = Label(top, Qt::AlignLeft | Qt::AlignVCenter);
    mTxtSavedImageSize = Label(top, Qt::AlignLeft | Qt::AlignVCenter);
    mTxtWidth = Label(top);
    mTxtHeight = Label(top);
    mWidthTextField = SizeField(top);
    mHeightTextField = SizeField(top);

    auto* crop = new QHBoxLayout;
    crop->addWidget(mSwtchCrop);
    crop->addStretch(1);
    crop->addWidget(mBtnReset);
    auto* ratio = new QHBoxLayout;
    ratio->setSpacing(4);
    ratio->addWidget(mReductionRatioTextField);
    ratio->addWidget(mStprReductionRatio);
    ratio->addWidget(mTxtPercent);
    ratio->addStretch(1);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->addWidget(mTxtReductionRatio, 0, 0);
    grid->addLayout(ratio, 0, 1, 1, 3);
    grid->addWidget(mTxtSavedImageSize, 1, 0, 1, 4);
    grid->addWidget(mTxtWidth, 2, 0);
    grid->addWidget(mWidthTextField, 2, 1);
    grid->addWidget(mTxtHeight, 2, 2);
    grid->addWidget(mHeightTextField, 2, 3);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(20, 16, 20, 8);
    topLayout->addLayout(crop);
    topLayout->addSpacing(10);
    topLayout->addWidget(mTxtImageSize);
    topLayout->addLayout(grid);

    // The display-format group, in the window only where the shooting allows a choice.
    mViewDisplayFormat = new QWidget(this);
    mTxtDisplayFormat = Label(mViewDisplayFormat);
    auto* normal = new QRadioButton(mViewDisplayFormat);
    auto* wide = new QRadioButton(mViewDisplayFormat);
    mMrxDisplayFormat = new QButtonGroup(this);
    mMrxDisplayFormat->addButton(normal, kTagNormal);
    mMrxDisplayFormat->addButton(wide, kTagWide);
    mBtnApply = new QPushButton(mViewDisplayFormat);
    auto* format = new QHBoxLayout(mViewDisplayFormat);
    format->setContentsMargins(20, 6, 20, 6);
    format->addWidget(mTxtDisplayFormat);
    format->addWidget(normal);
    format->addWidget(wide);
    format->addStretch(1);
    format->addWidget(mBtnApply);
    // A fixed height gives the group a known size while it is hidden and not laid out;
    // switchWindowRect() adds exactly this height to the window.
    mViewDisplayFormat->setFixedHeight(mViewDisplayFormat->sizeHint().height());

    auto* bottom = new QWidget(this);
    bottom->setFixedHeight(kButtonRowHeight);
    mBtnHelp = new QPushButton(bottom);
    mBtnClose = new QPushButton(bottom);
    // Return in the ratio field therefore presses Close and passes through the checks of
    // clickClose().
    mBtnClose->setDefault(true);
    auto* buttons = new QHBoxLayout(bottom);
    buttons->setContentsMargins(20, 0, 20, 8);
    buttons->addWidget(mBtnHelp);
    buttons->addStretch(1);
    buttons->addWidget(mBtnClose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(mViewDisplayFormat);
    layout->addWidget(bottom);

    // clicked, idClicked and textEdited come from the user and not from setChecked() or setText(),
    // so the code can fill those controls freely. valueChanged fires for setValue() too, which is
    // why the stepper is set under a QSignalBlocker elsewhere in this class.
    connect(mSwtchCrop, &QCheckBox::clicked, this, [this] { changeIsCrop(); });
    connect(mStprReductionRatio, &QSpinBox::valueChanged, this, [this] { changeReductionRate(); });
    connect(mMrxDisplayFormat, &QButtonGroup::idClicked, this, [this] { changeDisplayFormat(); });
    connect(mBtnApply, &QPushButton::clicked, this, [this] { clickApply(); });
    connect(mBtnReset, &QPushButton::clicked, this, [this] { clickReset(); });
    connect(mBtnHelp, &QPushButton::clicked, this, [this] { clickHelp(); });
    connect(mBtnClose, &QPushButton::clicked, this, [this] { clickClose(); });
    connect(mReductionRatioTextField, &QLineEdit::textEdited, this, [this] { controlTextDidChange(); });
    // Comes last, as it writes to the widgets made above and measures the finished layout.
    awakeFromNib();
}

void CAdjustingDialogWinCntr::awakeFromNib()
{
    using platform::LocalizedString;
    setWindowTitle(LocalizedString("#AdjustingDialog_AdjustImage"));
    mTxtDisplayFormat->setText(LocalizedString("#AdjustingDialog_DisplayFormat"));
    mTxtHeight->setText(LocalizedString("#AdjustingDialog_Height"));
    mTxtImageSize->setText(LocalizedString("#AdjustingDialog_ImageSize"));
    mTxtPercent->setText(LocalizedString("#AdjustingDialog_Percent"));
    mTxtReductionRatio->setText(LocalizedString("#AdjustingDialog_ReductionRatio"));
    mTxtSavedImageSize->setText(LocalizedString("#AdjustingDialog_SavedImageSize"));
    mTxtWidth->setText(LocalizedString("#AdjustingDialog_Width"));
    mMrxDisplayFormat->button(kTagNormal)->setText(LocalizedString("#AdjustingDialog_Normal"));
    mMrxDisplayFormat->button(kTagWide)->setText(LocalizedString("#AdjustingDialog_Wide"));
    mSwtchCrop->setText(LocalizedString("#AdjustingDialog_Crop"));
    mBtnApply->setText(LocalizedString("#AdjustingDialog_Apply"));
    mBtnClose->setText(LocalizedString("#AdjustingDialog_Close"));
    mBtnReset->setText(LocalizedString("#AdjustingDialog_Reset"));
    mBtnHelp->setText(LocalizedString("#AdjustingDialog_Help"));
    // As loaded: without the display-format group, which is added on demand.
    mViewDisplayFormat->hide();
    // Measured once the texts are in and the group is hidden, since a layout gives no room to a
    // hidden widget. This is the height without the group, the base for every later resize.
    mInitialWindowContentSize = QSize(360, sizeHint().height());
    setFixedSize(mInitialWindowContentSize);
}

// Without a main window the height is still set, but the window is neither moved nor shown. The
// group is switched first because the placement below uses size(), which that call changes.
void CAdjustingDialogWinCntr::settingWindow(QWidget* mainWindow, QObject*)
{
    switchDisplayFormatVisible(myModelCntr && myModelCntr->canEditDispFormat());
    if (!mainWindow)
        return;
    QScreen* screen = mainWindow->screen();
    const QRect full = screen->geometry(), visible = screen->availableGeometry();
    // The lower edge of the whole screen in Qt's y-down coordinates, the line the flip is made
    // about. With a screen 900 high, a window at y 100 and 600 high gets the y-up origin 900 - 100
    // - 600 = 200.
    const qreal height = full.y() + full.height();
    // The placement is worked out y-up, as the screen's coordinates were drawn up.
    auto yUp = [height](const QRect& r) { return QRectF(r.x(), height - r.y() - r.height(), r.width(), r.height()); };
    const QRect frame = frameGeometry();
    const QPointF topLeft = placeBeside(yUp(QRect(frame.topLeft(), size())), yUp(mainWindow->frameGeometry()), yUp(visible));
    // Flips the top edge back: a y-up top of 800 on that screen becomes y 100.
    move(int(topLeft.x()), int(height - topLeft.y()));
    show();
}

// Pure arithmetic on the dialog D, the main window M and the visible screen S. For D 360 by 250, M
// at (100, 200) sized 800 by 600 and S 1440 by 900 from the origin, the room at the right is 1440
// - 900 = 540, so the result is x 900 and top 800, flush with the main window's top.
QPointF CAdjustingDialogWinCntr::placeBeside(const QRectF& D, const QRectF& M, const QRectF& S)
{
    const qreal rightRoom = S.x() + S.width() - (M.x() + M.width());
    const qreal leftRoom = M.x() - S.x();
    const qreal t = M.y() + M.height();
    // The room has to exceed the dialog's width; a gap of exactly 360 is not enough for a dialog
    // 360 wide. The right side wins when both have room.
    if (rightRoom > D.width() || leftRoom > D.width()) {
        const qreal x = rightRoom > D.width() ? M.x() + M.width() : M.x() - D.width();
        // Tops are aligned unless the dialog would then hang below the visible area; in that case
        // its bottom rests on the area's edge. With t at 200, a height of 250 and S.y() at 0 the
        // top becomes 250. A main window reaching above the area has its top cut to the area's
        // upper edge.
        const qreal top = S.y() > t - D.height() ? D.height() + S.y() : std::min(S.y() + S.height(), t);
        return QPointF(x, top);
    }
    // No room beside the main window: over its middle, as a dialog of the window, and never
    // over its menus at a corner of the screen; kept on the screen.
    const qreal x = std::clamp(M.x() + (M.width() - D.width()) / 2, S.x(), std::max(S.x(), S.x() + S.width() - D.width()));
    // The inner min keeps the lower bound from passing the upper one, which std::clamp requires. A
    // dialog 1000 high on an area 900 high gets 900 for both bounds, so its top stays in view and
    // its bottom runs off. The max in the line for x does the same for a dialog wider than the
    // area.
    const qreal top = std::clamp(M.y() + (M.height() + D.height()) / 2, std::min(S.y() + D.height(), S.y() + S.height()),
                                 S.y() + S.height());
    return QPointF(x, top);
}

void CAdjustingDialogWinCntr::switchDisplayFormatVisible(bool visible)
{
    mViewDisplayFormat->setVisible(visible);
    switchWindowRect(visible);
}

// Starts from the initial size each time instead of the current one, so repeated calls do not add
// up: 200 with a group of 36 gives 236 however often it is asked for.
void CAdjustingDialogWinCntr::switchWindowRect(bool withDisplayFormat)
{
    QSize size = mInitialWindowContentSize;
    if (withDisplayFormat)
        size.rheight() += mViewDisplayFormat->height();
    setFixedSize(size);
}

// Loads the controls from the controller before the modal run, so values left from an earlier
// showing do not reappear.
void CAdjustingDialogWinCntr::showDialog()
{
    update_size_txt();
    if (myModelCntr) {
        mReductionRatioTextField->setText(QString::number(myModelCntr->reductionRate()));
        // Unblocked, setValue() would run changeReductionRate() and write to the controller while
        // the window is still being filled.
        const QSignalBlocker blocker(mStprReductionRatio);
        mStprReductionRatio->setValue(myModelCntr->reductionRate());
        mSwtchCrop->setChecked(myModelCntr->isCrop());
    }
    update_reset_button();
    update_apply_button();
    update_matrix_button();
    platform::RunModal(*this);
}

// Shows whole pixels, cutting the fraction: a width of 1333.7 reads 1333.
void CAdjustingDialogWinCntr::update_size_txt()
{
    if (!myModelCntr)
        return;
    const QSizeF size = myModelCntr->saveImageSize();
    mHeightTextField->setText(QString::number(int(size.height())));
    mWidthTextField->setText(QString::number(int(size.width())));
}

void CAdjustingDialogWinCntr::update_reset_button()
{
    mBtnReset->setEnabled(myModelCntr && myModelCntr->canReset());
}

void CAdjustingDialogWinCntr::update_apply_button()
{
    mBtnApply->setEnabled(myModelCntr && myModelCntr->canApply());
}

// Format 1 selects Wide; every other value, and a missing controller, selects Normal. The group is
// exclusive, so checking one button clears the other, and setChecked() does not lead back into
// changeDisplayFormat().
void CAdjustingDialogWinCntr::update_matrix_button()
{
    const int format = myModelCntr ? myModelCntr->displayFormat() : 0;
    mMrxDisplayFormat->button(format == 1 ? kTagWide : kTagNormal)->setChecked(true);
}

// The controller must have the new switch before the refresh, as both canReset() and the saved
// size are read from it.
void CAdjustingDialogWinCntr::changeIsCrop()
{
    if (myModelCntr)
        myModelCntr->setIsCrop(mSwtchCrop->isChecked());
    update_reset_button();
    update_size_txt();
}

// The stepper leads here and overwrites the field. setText() does not emit textEdited, so
// controlTextDidChange() is not called in return.
void CAdjustingDialogWinCntr::changeReductionRate()
{
    const int ratio = mStprReductionRatio->value();
    mReductionRatioTextField->setText(QString::number(ratio));
    if (myModelCntr)
        myModelCntr->setReductionRate(ratio);
    update_size_txt();
}

// Only selects the format; the size on view is refreshed in clickApply(), once the choice is
// applied.
void CAdjustingDialogWinCntr::changeDisplayFormat()
{
    if (myModelCntr)
        myModelCntr->setDisplayFormat(mMrxDisplayFormat->checkedId() == kTagWide ? 1 : 0);
    update_apply_button();
}

void CAdjustingDialogWinCntr::clickApply()
{
    if (myModelCntr)
        myModelCntr->applyDisplayFormat();
    update_size_txt();
    update_apply_button();
}

void CAdjustingDialogWinCntr::clickReset()
{
    if (myModelCntr)
        myModelCntr->resetCropRect();
    update_reset_button();
    update_size_txt();
}

void CAdjustingDialogWinCntr::clickHelp()
{
    HelpCntr::sharedHelpCntr()->showHelpWindowWithOuterWindow(this, true);
}

// The field leads here. Text that is no whole number, the empty field included, is sent on as 0,
// because toInt() gives 0 when it fails.
void CAdjustingDialogWinCntr::controlTextDidChange()
{
    if (!myModelCntr)
        return;
    myModelCntr->setReductionRate(mReductionRatioTextField->text().toInt());
    // The stepper limits what it is given to 1 to 100, so a rate of 150 puts it at 100. Without
    // the blocker changeReductionRate() would then replace the user's 150 with 100 in the middle
    // of typing.
    const QSignalBlocker blocker(mStprReductionRatio);
    mStprReductionRatio->setValue(myModelCntr->reductionRate());
    update_size_txt();
}

// Settles a format chosen but not applied, then checks the numbers, and only then closes. If the
// check fails the window stays open, with the format already put back to the main model's.
void CAdjustingDialogWinCntr::clickClose()
{
    if (!myModelCntr) {
        done(0);
        return;
    }
    if (myModelCntr->canApply()) {
        // A true answer keeps the window open with the choice still pending; a false one drops the
        // choice.
        if (platform::RunYesNoAlert(platform::LocalizedString("#WarningMsg_20008")))
            return;
        if (const CQLTImageModel* model = myModelCntr->mainModel())
            myModelCntr->setDisplayFormat(model->displayFormat());
        update_matrix_button();
    }
    // Reads the field once more, so the ratio checked is the one on view.
    myModelCntr->setReductionRate(mReductionRatioTextField->text().toInt());
    // Ends with done() and not reject(), which is overridden to call this method and would recurse
    // without end.
    if (myModelCntr->checkAdjustingData())
        done(0);
}

void CAdjustingDialogWinCntr::reject()
{
    // Escape and the window's close box go the way of Close, with its questions and checks.
    clickClose();
}

bool CAdjustingDialogWinCntr::hasShared()
{
    return SharedInstance<CAdjustingDialogWinCntr>::existing() != nullptr;
}
