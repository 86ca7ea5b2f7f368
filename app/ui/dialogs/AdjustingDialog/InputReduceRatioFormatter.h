// The reduction-ratio field's formatter: an entry is taken while it reads as a number of at most
// five characters. A scale out of range (1000 as much as 0) is then typed as it stands and meets
// the dialog's message on Close, rather than losing a digit without a word. An empty field is
// taken too; it stands for a ratio of 0.
#pragma once

#include <QValidator>

class InputReduceRatioFormatter : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
    static bool isPartialStringValid(const QString& partial);
};
