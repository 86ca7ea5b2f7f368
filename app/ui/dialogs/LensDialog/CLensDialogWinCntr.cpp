/*
 * Takes a focal length and a name for a new lens and closes on OK only when the controller accepts
 * them. Two filters act while the user types: a validator limits the focal length to digits, and
 * the name field puts back its last text when a change is too long. clickOK copies the fields to
 * the controller before checking; however the dialog ends, windowWillClose then empties them for
 * the next showing.
 */
#include "CLensDialogWinCntr.h"

#include "CLensDialogCntr.h"
#include "ui/StringsTable.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
constexpr int kMaxFocalLengthDigits = 5;
}

QValidator::State InputFocalLengthFormatter::validate(QString& input, int&) const
{
    return isPartialStringValid(input) ? Acceptable : Invalid;
}

bool InputFocalLengthFormatter::isPartialStringValid(const QString& partial) const
{
    // Five digits are enough for the 10000 limit; 99999 can be typed too and is turned down on OK.
    if (partial.size() > kMaxFocalLengthDigits)
        return false;
    for (const QChar c : partial) {
        // isDigit also accepts the digits of other scripts, so the second test narrows it to
        // ASCII.
        if (!c.isDigit() || c.unicode() > 0x7f)
            return false;
    }
    return true;
}

CQLTLensTextField::CQLTLensTextField(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { textDidChange(text); });
}

void CQLTLensTextField::textDidChange(const QString& text)
{
    if (text.size() <= kMaxLength) {
        _lastString = text;
        return;
    }
    // setText would emit textChanged and run this handler again. An over-long paste is dropped
    // whole, not cut to fit.
    const QSignalBlocker blocker(this);
    setText(_lastString);
    QApplication::beep();
}

CLensDialogWinCntr* CLensDialogWinCntr::sharedLensDialogWinCntr()
{
    static CLensDialogWinCntr* window = new CLensDialogWinCntr;  // kept for the process's life
    return window;
}

CLensDialogWinCntr::CLensDialogWinCntr()
{
    mTxtFocalLength = new QLabel(this);
    mFocalLengthTextField = new QLineEdit(this);
    mFocalLengthTextField->setValidator(new InputFocalLengthFormatter(mFocalLengthTextField));
    mFocalLengthTextField->setFixedWidth(90);
    mTxtMM = new QLabel(this);
    mTxtLensName = new QLabel(this);
    mLensNameTextField = new CQLTLensTextField(this);
    QHBoxLayout* buttons = makeButtonRow();

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(20, 18, 20, 14);
    layout->setHorizontalSpacing(8);
    layout->setVerticalSpacing(10);
    layout->addWidget(mTxtFocalLength, 0, 0);
    auto* focal = new QHBoxLayout;
    focal->setSpacing(6);
    focal->addWidget(mFocalLengthTextField);
    focal->addWidget(mTxtMM);
    focal->addStretch(1);
    layout->addLayout(focal, 0, 1);
    layout->addWidget(mTxtLensName, 1, 0);
    layout->addWidget(mLensNameTextField, 1, 1);
    layout->addLayout(buttons, 2, 0, 1, 2);

    connect(mFocalLengthTextField, &QLineEdit::textChanged, this,
            [this](const QString& text) { controlTextDidChange(text); });
    // QDialog emits finished from done(), so OK, Cancel and Escape all lead here.
    connect(this, &QDialog::finished, this, [this] { windowWillClose(); });
    // Needs the labels and buttons made above.
    awakeFromNib();
}

void CLensDialogWinCntr::awakeFromNib()
{
    setWindowTitle(platform::LocalizedString("#LensDialog_AddLens"));
    mTxtFocalLength->setText(platform::LocalizedString("#LensDialog_FocalLength35MmFilmEquivalent"));
    mTxtMM->setText(platform::LocalizedString("#LensDialog_Mm"));
    mTxtLensName->setText(platform::LocalizedString("#LensDialog_LensName"));
    mBtnOK->setText(platform::LocalizedString("#LensDialog_OK"));
    mBtnCancel->setText(platform::LocalizedString("#LensDialog_Cancel"));
    mBtnHelp->setText(platform::LocalizedString("#LensDialog_Help"));
    mBtnOK->setEnabled(false);
    setFixedWidth(460);
}

int CLensDialogWinCntr::showDialog()
{
    mFocalLengthTextField->setFocus();
    return runModal();
}

void CLensDialogWinCntr::controlTextDidChange(const QString& text)
{
    mBtnOK->setEnabled(!text.isEmpty());
}

void CLensDialogWinCntr::windowWillClose()
{
    mFocalLengthTextField->clear();
    mLensNameTextField->clear();
    mBtnOK->setEnabled(false);
}

void CLensDialogWinCntr::clickOK()
{
    if (!myModelCntr)
        return;
    // Must come before done(), because closing clears the fields. The validator leaves at most
    // five digits, so the number fits an int.
    myModelCntr->setFocalLength(mFocalLengthTextField->text().toInt());
    myModelCntr->setLensName(mLensNameTextField->text());
    // After a refusal the dialog stays open with the entries in place.
    if (myModelCntr->checkFocalLengthData())
        done(kResultOK);
}
