// The window of the lens dialog: the focal length (required, digits only) and the lens name
// (at most 50 characters), OK, Cancel and Help. Every opening starts with empty fields and OK
// disabled; OK follows the focal-length field.
#pragma once

#include "dialogs/CQLTButtonDialog.h"
#include <QLineEdit>
#include <QValidator>

class CLensDialogCntr;
class QLabel;

// The focal-length field's formatter: a partial text is taken exactly when it reads as a whole
// number of at most five digits (or is empty, while the user edits).
class InputFocalLengthFormatter : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
    bool isPartialStringValid(const QString& partial) const;
};

// A text field that keeps its text at 50 characters or fewer: a longer text, typed or pasted, is
// undone as a whole and the system beeps.
class CQLTLensTextField : public QLineEdit {
public:
    static constexpr int kMaxLength = 50;
    explicit CQLTLensTextField(QWidget* parent = nullptr);
    void textDidChange(const QString& text);

private:
    QString _lastString;
};

class CLensDialogWinCntr : public CQLTButtonDialog {
public:
    static CLensDialogWinCntr* sharedLensDialogWinCntr();

    QLineEdit* mFocalLengthTextField;
    CQLTLensTextField* mLensNameTextField;
    QLabel* mTxtFocalLength;
    QLabel* mTxtLensName;
    QLabel* mTxtMM;
    CLensDialogCntr* myModelCntr = nullptr;

    void setModelCntr(CLensDialogCntr* controller) { myModelCntr = controller; }
    int showDialog();

    void clickOK() override;
    void controlTextDidChange(const QString& text);
    void windowWillClose();

private:
    CLensDialogWinCntr();
    void awakeFromNib();
};
