// The reduction-ratio field's formatter: an entry is taken while it reads as a number of at most
// three characters, so that a fourth digit is refused as it is typed. An empty field is taken too;
// it stands for a ratio of 0.
#pragma once

#include <QValidator>

class InputReduceRatioFormatter : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
    static bool isPartialStringValid(const QString& partial);
};
