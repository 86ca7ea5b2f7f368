/*
 * Checks each edit of a small signed number field and refuses what breaks the rule; a lone sign
 * passes, so that -5 can be typed.
 */
#include "InputReduceRatioFormatter.h"

namespace {
constexpr int kMaxCharacters = 5;
}

bool InputReduceRatioFormatter::isPartialStringValid(const QString& partial)
{
    if (partial.isEmpty())
        return true;
    if (partial.size() > kMaxCharacters)
        return false;
    bool number = false;
    partial.toInt(&number);
    return number || partial == "-" || partial == "+";
}

QValidator::State InputReduceRatioFormatter::validate(QString& input, int&) const
{
    return isPartialStringValid(input) ? Acceptable : Invalid;
}
