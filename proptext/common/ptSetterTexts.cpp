/*
 * Builds the display texts of computed items, such as dates, zoom factors, ISO speeds and sizes,
 * and stores them in an ItemTable. The text functions only make strings or codes; the set
 * functions clear the item's text, write the new one and set the value to 0, which makes the item
 * visible. When there is nothing to show, they leave the value alone, so it must already be -1 for
 * the item to stay hidden.
 */
#include "ptSetterTexts.h"

#include <cstdio>
#include <ctime>
#include <utility>

namespace pt {

std::string localizedText(Lookup lookup, int32_t id, int32_t size)
{
    std::string buffer(static_cast<size_t>(size), '\0');
    lookup(id, buffer.data(), size);
    // The string is made at full size for the lookup to write into, then cut at the first zero so
    // that its length matches the text.
    buffer.resize(strnlen(buffer.data(), buffer.size()));
    return buffer;
}

std::string applyFormat(const std::string& format, std::initializer_list<int> values)
{
    std::string out;
    auto next = values.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        size_t j = i + 1;
        std::string desc = "%";
        // At most three width digits are taken, so "%04d" with 7 gives "0007". The rebuilt format
        // holds only digits and d, so nothing else from the localized string reaches snprintf.
        while (j < format.size() && j - i < 4 && format[j] >= '0' && format[j] <= '9')
            desc += format[j++];
        if (j < format.size() && format[j] == 'd') {
            char number[32];
            // Placeholders use up the values in order; once they run out, 0 is printed.
            std::snprintf(number, sizeof number, (desc + "d").c_str(), next != values.end() ? *next++ : 0);
            out += number;
            i = j;
        } else if (format[i + 1] == '%') {
            out += '%';
            ++i;
        } else {
            // An unknown sequence keeps its percent sign, and the characters after it follow as
            // plain text.
            out += format[i];
        }
    }
    return out;
}

void setShootingDate(ItemTable& items, int32_t item, int32_t seconds, const std::string& format)
{
    items.clearText(item);
    if (seconds > 0 && !format.empty()) {
        const time_t t = seconds;
        std::tm local{};
        if (localtime_r(&t, &local) != nullptr)
            std::strftime(items.text(item), items.textSize(item), format.c_str(), &local);
    }
    // With no usable time or format the text stays empty and the value is not touched.
    if (!items.textEmpty(item))
        items.setValue(item, 0);
}

bool digitalZoomText(uint16_t mode, uint32_t value, uint32_t base, const std::string& offText, std::string& out)
{
    char text[32];
    if (mode == 0 || (mode == 3 && value == base)) {
        out = offText;
    } else if (mode == 1 || mode == 2) {
        // Mode 1 gives "x 2" and mode 2 gives "x 4"; value and base play no part here.
        std::snprintf(text, sizeof text, "x %d", mode * 2);
        out = text;
    } else if (mode == 3 && base != 0) {
        // Adding 5 hundredths rounds to the nearest tenth: 4000 over 2272 gives 176, then 181,
        // printed as "x 1.8". The product must fit 32 bits, which holds for the 16-bit arguments
        // of setDigitalZoomItem.
        const uint32_t ratio = value * 100 / base + 5;
        std::snprintf(text, sizeof text, "x %u.%u", ratio / 100, ratio % 100 / 10);
        out = text;
    } else {
        return false;
    }
    return true;
}

std::string focalRangeText(int longWhole, int longTenths, int shortWhole, int shortTenths)
{
    char text[64];
    if (longWhole == shortWhole)
        std::snprintf(text, sizeof text, "%d.%d", shortWhole, longTenths);
    else
        std::snprintf(text, sizeof text, "%d.%d - %d.%d", shortWhole, shortTenths, longWhole, longTenths);
    return text;
}

int flashModeCode(uint16_t f, bool allMasks)
{
    if (f == 0xFFFF)
        return 0;
    // This bit decides before the others are looked at; without it, 0x4000 must be set for the
    // mask bits to count.
    if (f & 0x2000)
        return 1;
    if (!(f & 0x4000))
        return 0;
    // Order is priority: 0x4009 has both 0x8 and 0x1 set and gives 2, not 7. Without allMasks only
    // the first two pairs are tried, so 0x4001 then gives 0.
    static constexpr std::pair<uint16_t, int> kMasks[] = {{0x4, 3}, {0x8, 2}, {0x1, 7}, {0x2, 4}, {0x20, 5}, {0x40, 6}};
    const size_t count = allMasks ? std::size(kMasks) : 2;
    for (size_t i = 0; i < count; ++i) {
        if (f & kMasks[i].first)
            return kMasks[i].second;
    }
    return 0;
}

}  // namespace pt

namespace pt {

std::optional<std::string> cameraIsoText(uint32_t code, const char* numberFormat, const std::string* text14,
                                         const std::string& text15)
{
    char text[32];
    // With this bit set, the low 14 bits are the speed itself: 0x4190 gives 400. numberFormat must
    // take exactly one int.
    if ((code & 0x4000) != 0) {
        if (code == 0x7FFF)
            return std::nullopt;
        std::snprintf(text, sizeof text, numberFormat, static_cast<int>(code & 0x3FFF));
        return std::string(text);
    }
    // A null text14 means the caller has no text for code 14, which then ends as no text at all.
    if (code == 14 && text14 != nullptr)
        return *text14;
    if (code == 15)
        return text15;
    if (code >= 16 && code <= 20) {
        static constexpr int kSpeeds[] = {50, 100, 200, 400, 800};
        // Codes 16 to 20 index the list from 0, so 18 gives 200.
        std::snprintf(text, sizeof text, numberFormat, kSpeeds[code - 16]);
        return std::string(text);
    }
    return std::nullopt;
}

void setOptionalText(ItemTable& items, int32_t item, const std::optional<std::string>& text)
{
    items.clearText(item);
    if (!text)
        return;
    items.setText(item, text->c_str());
    items.setValue(item, 0);
}

void setFocalRangeItem(ItemTable& items, int32_t item, uint16_t longWhole, uint16_t longTenths, uint16_t shortWhole,
                       uint16_t shortTenths)
{
    // 0xFFFF in either whole part marks the range as absent.
    if (longWhole == 0xFFFF || shortWhole == 0xFFFF) {
        items.clearText(item);
        return;
    }
    setOptionalText(items, item, focalRangeText(longWhole, longTenths, shortWhole, shortTenths));
}

void setTenthsItem(ItemTable& items, int32_t item, uint16_t whole, uint16_t tenths, const char* format)
{
    items.clearText(item);
    if (whole == 0xFFFF)
        return;
    items.printText(item, format, whole, tenths);
    items.setValue(item, 0);
}

void setDigitalZoomItem(ItemTable& items, int32_t item, uint16_t mode, uint16_t value, uint16_t base,
                        const std::string& offText)
{
    std::string text;
    if (digitalZoomText(mode, value, base, offText, text))
        setOptionalText(items, item, text);
    else
        items.clearText(item);
}

void setImageSizeItem(ItemTable& items, int32_t item, uint16_t width, uint16_t height)
{
    items.clearText(item);
    if (width == 0 || height == 0)
        return;
    items.printText(item, "%dx%d", width, height);
    items.setValue(item, 0);
}

void setKilobytesItem(ItemTable& items, int32_t item, uint32_t bytes, const char* format)
{
    items.clearText(item);
    // The shift divides by 1024 and rounds down, so 5000 bytes show as 4. The format must take one
    // unsigned int.
    items.printText(item, format, bytes >> 10);
    items.setValue(item, 0);
}

void setOwnerItem(ItemTable& items, int32_t item, const std::string& owner)
{
    items.setText(item, owner.c_str());
    // The value is set even for an empty owner, so the item's name still shows, unlike after
    // ItemTable::copy.
    items.setValue(item, 0);
}

}  // namespace pt
