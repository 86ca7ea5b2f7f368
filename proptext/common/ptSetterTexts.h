// Texts both setters compose the same way from record fields: the shooting date, digital zoom,
// focal range, flash mode and localized formats filled with numbers.
#pragma once

#include <stdint.h>

#include <cstring>
#include <initializer_list>
#include <optional>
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

// The ISO text of a camera ISO code: bit 0x4000 carries the speed itself (0x7FFF none), 16 to 20
// stand for 50 to 800, 15 (and, where the library has a text for it, 14) for automatic speeds.
// numberFormat prints the speed ("%d", or "ISO %d" in the simple summary). None for other codes.
std::optional<std::string> cameraIsoText(uint32_t code, const char* numberFormat, const std::string* text14,
                                         const std::string& text15);

// Item rules several setters share. Each empties the item's text first and gives the item the
// value 0 only when it made a text, so a value a file does not carry never shows.
void setFocalRangeItem(ItemTable& items, int32_t item, uint16_t longWhole, uint16_t longTenths, uint16_t shortWhole,
                       uint16_t shortTenths);
// "%d.%d" of whole and tenths, nothing when whole is 0xFFFF.
void setTenthsItem(ItemTable& items, int32_t item, uint16_t whole, uint16_t tenths, const char* format = "%d.%d");
void setDigitalZoomItem(ItemTable& items, int32_t item, uint16_t mode, uint16_t value, uint16_t base,
                        const std::string& offText);
// "%dx%d" when both sides are known (not 0).
void setImageSizeItem(ItemTable& items, int32_t item, uint16_t width, uint16_t height);
// The file length in kilobytes; always shown.
void setKilobytesItem(ItemTable& items, int32_t item, uint32_t bytes, const char* format = "%u");
// The text (or none) as the item's text, value 0 when there is one.
void setOptionalText(ItemTable& items, int32_t item, const std::optional<std::string>& text);
// A fixed owner-name field cut to the item's own buffer; shown even when empty.
void setOwnerItem(ItemTable& items, int32_t item, const std::string& owner);

}  // namespace pt
