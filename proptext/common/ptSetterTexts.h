// Texts both setters compose the same way from record fields: the shooting date, digital zoom,
// focal range, flash mode and localized formats filled with numbers.
#pragma once

#include <stdint.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "ptItemTable.h"

namespace pt {

// A text field of a record, which may lack its terminator, as a terminated copy.
template <size_t N>
std::string field(const char (&text)[N])
{
    return std::string(text, strnlen(text, N));
}

std::string localizedText(Lookup lookup, int32_t id, int32_t size);

// A localized format applied to integers; only %d (with a width or zero flag) and %% are
// understood, so a strings table cannot make the formatting read arguments that are not there.
std::string applyFormat(const std::string& format, std::initializer_list<int> values);

// The local time of seconds > 0 through a strftime format into the item; value 0 when not empty.
void setShootingDate(ItemTable& items, int32_t item, int32_t seconds, const std::string& format);

// Digital zoom by its mode: 0 off, 1 and 2 a fixed factor, 3 value over base. False when the mode
// or a zero base leaves nothing to show (the base comes from the file).
bool digitalZoomText(uint16_t mode, uint32_t value, uint32_t base, const std::string& offText, std::string& out);

// "short - long" in millimetres and tenths, or one figure when both ends are equal.
std::string focalRangeText(int longWhole, int longTenths, int shortWhole, int shortTenths);

// The flash-mode code of the flash word; the second line tells more of its bits apart.
int flashModeCode(uint16_t flash, bool allMasks);

}  // namespace pt
