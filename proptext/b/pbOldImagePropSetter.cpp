/*
 * Turns a finished older or simple record into the texts and codes of a display item table. The
 * older setter empties the values, applies a table of one-field rows, then adds the items that
 * need several fields, a localized format or the result of an earlier item. The simple setter
 * resets its nine lines, fills what the record offers and only then marks the lines still empty.
 * Both write into tables obtained from accessor functions, so each call replaces the image that
 * was there before.
 */
#include "pbOldImagePropSetter.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "pbItemRules.h"
#include "pbLocalizedText.h"
#include "pbOldItems.h"
#include "ptFieldRows.h"
#include "ptSetterTexts.h"
#include "ptValueTables.h"

namespace ptb {

namespace {

using pt::field;

std::string localized(int32_t id, int32_t size)
{
    return pt::localizedText(lookupLocalizedText, id, size);
}

// Bytes that open a two-byte character in the system's multi-byte encoding.
bool isLeadByte(uint8_t c)
{
    // These are the Shift_JIS lead ranges; the bytes 0xA1 to 0xDF between them are single-byte
    // katakana and count as one character each.
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

void movieItems(pt::ItemTable& items, const HqvOldImageProp& r)
{
    if (r.hasMovieQuotient != 1)
        return;
    items.setValue(16, 0);
    items.setText(17, pt::applyFormat(localized(10035, 64), {r.movieQuotientWhole, r.movieQuotientTenths}).c_str());
    items.setValue(17, 0);
    // 10036 is the frame-rate prefix that the current setter also puts before its number.
    items.setText(18, (localized(10036, 64) + std::to_string(r.movieDivisor)).c_str());
    items.setValue(18, 0);
}

void fileNumberItem(pt::ItemTable& items, const HqvOldImageProp& r)
{
    // Cleared before the early return, so that a record with neither kind of number does not keep
    // the text of the previous image.
    items.clearText(32);
    // 0xFFFFFFFF means there is no single number, and the two-part number is used instead: 100 and
    // 12 print as "100-0012".
    if (r.fileNumber == 0xFFFFFFFF) {
        if (r.fileInfoWord7 == 0xFFFF)
            return;
        items.printText(32, "%3d-%04d", r.fileInfoWord7, r.fileInfoWord8);
    } else {
        items.printText(32, "%ld", static_cast<long>(static_cast<int32_t>(r.fileNumber)));
    }
    items.setValue(32, 0);
}

using R = HqvOldImageProp;
using pt::kAlways;

// The older table's items that are a plain copy or code of one field, every one always shown.
const pt::FieldRow<R> kFieldRows[] = {
    PT_COPY_ROW(R, kAlways, 0, head.fileInfoText1),    PT_COPY_ROW(R, kAlways, 1, head.modelName),
    PT_CODE_ROW(R, kAlways, 3, r.head.modeCode),       PT_COPY_ROW(R, kAlways, 4, head.shutterText),
    PT_COPY_ROW(R, kAlways, 5, head.apertureText),     PT_CODE_ROW(R, kAlways, 6, r.head.prop0AWord8),
    PT_COPY_ROW(R, kAlways, 7, head.exposureBiasText), PT_COPY_ROW(R, kAlways, 8, head.prop16Text),
    PT_CODE_ROW(R, kAlways, 13, r.prop18Word3),        PT_CODE_ROW(R, kAlways, 15, r.shot.prop09Code & 0xF),
    PT_CODE_ROW(R, kAlways, 19, r.shot.flashFired),
    PT_CODE_ROW(R, kAlways, 20, pt::flashModeCode(r.prop15Copy, true)),
    PT_COPY_ROW(R, kAlways, 21, shot.flashBiasText),   PT_CODE_ROW(R, kAlways, 22, r.shot.prop0FCode & 0xF),
    PT_CODE_ROW(R, kAlways, 23, r.shot.prop15Code == 0xFFFF ? 65535 : (r.shot.prop15Code >> 7) & 1),
    PT_CODE_ROW(R, kAlways, 24, r.shot.prop06Code),
    PT_CODE_ROW(R, kAlways, 25, r.prop12Code + (r.prop12FromProp18 == 1 ? 100 : 0)),
    PT_CODE_ROW(R, kAlways, 28, r.prop0AWord4),        PT_CODE_ROW(R, kAlways, 29, r.prop0AWord6),
    PT_CODE_ROW(R, kAlways, 30, r.prop0AWord5),        PT_CODE_ROW(R, kAlways, 47, r.prop02Code),
    PT_CODE_ROW(R, kAlways, 48, r.settingsMode),
    PT_CODE_ROW(R, kAlways, 49, r.prop19Code == 2 || r.prop19Code == 0xFFFF ? 65535 : r.prop19Code == 7 ? 1 : 0),
};

}  // namespace

int32_t setOldImageProp(const HqvOldImageProp& r)
{
    pt::ItemTable& items = oldImageItems();
    items.clearValues();
    pt::applyFieldRows(items, nullptr, r, kFieldRows);
    pt::setShootingDate(items, 2, static_cast<int32_t>(r.head.shootingTime), localized(10530, 64));
    pt::setOptionalText(items, 9, isoText(r.head.isoFromProp0A, r.isoValue, "%d"));
    pt::setFocalRangeItem(items, 10, r.shot.focalLongWhole, r.shot.focalLongTenths, r.shot.focalShortWhole,
                          r.shot.focalShortTenths);
    pt::setTenthsItem(items, 11, r.shot.focalLengthWhole, r.shot.focalLengthTenths);
    pt::setDigitalZoomItem(items, 12, r.shot.digitalZoomMode, r.shot.digitalZoomValue, r.shot.digitalZoomBase,
                           localized(10512, 16));
    pt::setImageSizeItem(items, 14, r.shot.imageWidth, r.shot.imageHeight);
    movieItems(items, r);
    if (const std::optional<int32_t> code = whiteBalanceCode(r.prop10Code))
        items.setCode(26, *code);
    // Item 27 stands over items 28 to 30 and is set when at least one of them got a value. Those
    // come from the field rows, so this test has to follow applyFieldRows.
    if (items.value(28) != pt::kNoValue || items.value(29) != pt::kNoValue || items.value(30) != pt::kNoValue)
        items.setValue(27, 0);
    pt::setKilobytesItem(items, 31, r.fileSize, "%uKB");
    fileNumberItem(items, r);
    // Element 0 switches item 33 on, and element k goes to item 33 + k, so elements 1 to 13 fill
    // items 34 to 46. Elements of 0xFFFF are passed over.
    if (r.prop0DList[0] != 0xFFFF) {
        items.setValue(33, 0);
        for (int k = 1; k <= 13; ++k) {
            if (r.prop0DList[k] != 0xFFFF)
                items.setCode(33 + k, r.prop0DList[k]);
        }
    }
    pt::setOwnerItem(items, 50, field(r.ownerName));
    items.clearText(51);
    if (r.hasProp0E == 1) {
        // The upper half prints as four hex digits and the lower as five decimal ones: 0x12340005
        // gives "123400005".
        items.printText(51, "%04X%05u", r.prop0EValue >> 16, r.prop0EValue & 0xFFFF);
        items.setValue(51, 0);
    }
    return 0;
}

// With single-byte characters the result is 4 + 4 + 8 bytes: "HOLIDAY_PICTURE_01.JPG" becomes
// "HOLI....E_01.JPG". A two-byte character across a cut moves that cut one byte later, so the head
// can grow to 5 bytes and the tail shrink to 7.
std::string shortenFileName(const std::string& name)
{
    constexpr size_t kLongest = 16, kHead = 4, kTail = 8;
    if (name.size() <= kLongest)
        return name;
    std::vector<size_t> bounds;
    for (size_t i = 0; i < name.size(); i += isLeadByte(static_cast<uint8_t>(name[i])) ? 2 : 1)
        bounds.push_back(i);
    // The end of the name is a bound too, so both searches below find one even if the last byte is
    // a lead byte without its partner.
    bounds.push_back(name.size());
    size_t head = name.size(), tail = name.size();
    for (size_t b : bounds) {
        if (b >= kHead) {
            head = b;
            break;
        }
    }
    for (size_t b : bounds) {
        // The subtraction cannot wrap, because names of 16 bytes or fewer have already returned.
        if (b >= name.size() - kTail) {
            tail = b;
            break;
        }
    }
    tail = std::max(tail, head);
    return name.substr(0, head) + "...." + name.substr(std::min(tail, name.size()));
}

int32_t setSimpleImageProp(const HqvSimpleImageProp& r)
{
    pt::ItemTable& items = simpleItems();
    // The empty texts matter later: the last loop recognises an unfilled line by them.
    for (int32_t i = 0; i <= items.last(); ++i) {
        items.clearText(i);
        items.setValue(i, 0);
    }
    items.setText(0, shortenFileName(field(r.fileInfoText1)).c_str());
    std::string model = field(r.modelName);
    if (model.find(pt::kMakerWord) != std::string::npos && model.size() > 6)
        model = model.substr(6);
    items.setText(3, model.c_str());
    if (static_cast<int32_t>(r.shootingTime) > 0) {
        const std::string format = localized(10530, 64);
        const time_t t = static_cast<int32_t>(r.shootingTime);
        std::tm local{};
        char text[64] = {};
        if (!format.empty() && localtime_r(&t, &local) != nullptr)
            std::strftime(text, sizeof text, format.c_str(), &local);
        const std::string when = text;
        const size_t blank = when.find(' ');
        items.setText(1, when.substr(0, blank).c_str());
        if (blank != std::string::npos)
            items.setText(2, when.substr(blank + 1).c_str());
    }
    // Modes outside 1 to 7 share code 255. This line is set by code, which is why the dash loop
    // leaves it out.
    items.setCode(7, r.modeCode >= 1 && r.modeCode <= 7 ? r.modeCode : 255);
    // The prefix is added only to a real aperture; "F " alone would keep the line from counting as
    // empty.
    if (r.apertureText[0] != '\0')
        items.setText(6, ("F " + field(r.apertureText)).c_str());
    items.setText(5, field(r.shutterText).c_str());
    if (const std::optional<std::string> iso = isoText(r.isoFromProp0A, r.isoValue, "ISO %d"))
        items.setText(8, iso->c_str());
    if (static_cast<int16_t>(r.focalLengthWhole) != -1)
        items.printText(4, "%d.%d mm", static_cast<int16_t>(r.focalLengthWhole), r.focalLengthTenths);
    for (int32_t i = 0; i <= items.last(); ++i) {
        if (i != 7 && items.textEmpty(i))
            items.setText(i, "---");
    }
    return 0;
}

}  // namespace ptb
