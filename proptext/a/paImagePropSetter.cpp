/*
 * Turns a finished image-property record into the texts and codes of a shared item table, from
 * which imageItemValue later reads single entries. A Setter clears the table, applies the rows
 * that copy or code one field, then builds the composed rows one by one, each only if the display
 * settings show it. Items without a usable source stay cleared. The shooting-parameter functions
 * work the same way on a second table, while imageSizeText looks up a code directly and keeps no
 * state.
 */
#include "paImagePropSetter.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "paDisplayRows.h"
#include "paItems.h"
#include "paLocalizedText.h"
#include "ptFieldRows.h"
#include "ptLocalizedText.h"
#include "ptSetterTexts.h"

namespace pta {

namespace {

constexpr uint32_t kImageSizeOffset = 82;

std::string localized(int32_t id, int32_t size)
{
    return pt::localizedText(lookupLocalizedText, id, size);
}

using pt::applyFormat;
using pt::field;

using R = HqvImageProp;

// The rows whose item is a plain copy or code of one field; the composed rows are the Setter's.
const pt::FieldRow<R> kFieldRows[] = {
    PT_COPY_ROW(R, 0, 0, fileInfoText1),        PT_COPY_ROW(R, 1, 1, modelName),
    PT_CODE_ROW(R, 3, 3, r.modeCode),           PT_CODE_ROW(R, 4, 4, r.prop108Word2),
    PT_CODE_ROW(R, 5, 5, r.prop2BCode),         PT_COPY_ROW(R, 6, 6, shutterText),
    PT_COPY_ROW(R, 7, 7, apertureText),         PT_CODE_ROW(R, 8, 8, r.prop0AWord8),
    PT_COPY_ROW(R, 9, 9, exposureBiasText),     PT_COPY_ROW(R, 10, 10, prop16Text),
    PT_CODE_ROW(R, 15, 15, r.prop18Word3),      PT_CODE_ROW(R, 19, 21, r.shot.flashFired),
    PT_COPY_ROW(R, 21, 23, shot.flashBiasText), PT_CODE_ROW(R, 23, 25, r.shot.prop0FCode & 0xF),
    PT_CODE_ROW(R, 24, 26, r.prop143Flag),
    PT_CODE_ROW(R, 22, 24, r.shot.prop15Code == 0xFFFF ? 65535 : (r.shot.prop15Code >> 7) & 1),
    PT_CODE_ROW(R, 27, 29, r.prop12FromProp18 == 1 ? r.prop12Code + 100 : r.prop12Code),
    PT_CODE_ROW(R, 29, 31, r.prop8DCode),
    PT_CODE_ROW(R, 30, 32, r.prop19Code == 0xFFFF ? (r.settingsMode == 1 ? 3 : 65535) : r.prop19Code),
    PT_CODE_ROW(R, 32, 37, r.colourSpace),      PT_CODE_ROW(R, 33, 38, r.prop144Flag),
    PT_CODE_ROW(R, 36, 41, r.prop02Code),
};

// Holds references only, so the record must outlive the object; setImageProp creates it for a
// single run.
class Setter {
public:
    explicit Setter(const HqvImageProp& r) : r(r), items(imageItems()), rows(displaySettings()) {}

    // Clearing comes first because many steps return without writing, and the previous picture's
    // values would otherwise remain. Row numbers drift from item numbers, since one row may fill
    // several items: row 18 fills items 18 to 20, so row 20 writes item 22.
    void run()
    {
        items.clearValues();
        pt::applyFieldRows(items, &rows, r, kFieldRows);
        if (shown(2))
            shootingDate();
        if (shown(11))
            isoSpeed();
        if (shown(12))
            pt::setFocalRangeItem(items, 12, r.shot.focalLongWhole, r.shot.focalLongTenths, r.shot.focalShortWhole,
                                  r.shot.focalShortTenths);
        if (shown(13))
            pt::setTenthsItem(items, 13, r.shot.focalLengthWhole, r.shot.focalLengthTenths);
        if (shown(14))
            pt::setDigitalZoomItem(items, 14, r.shot.digitalZoomMode, r.shot.digitalZoomValue, r.shot.digitalZoomBase,
                                   localized(5200, 16));
        if (shown(16))
            imageSize();
        if (shown(17) && r.hasMovieQuotient == 0)
            items.setCode(17, r.shot.prop09Code & 0xF);
        if (shown(18) && r.hasMovieQuotient == 1)
            movie();
        if (shown(20))
            flashMode();
        if (shown(25))
            shootingMode();
        if (shown(26))
            whiteBalanceShift();
        if (shown(28))
            whiteBalance();
        if (shown(31))
            pictureSettings();
        if (shown(34))
            pt::setKilobytesItem(items, 39, r.fileSize);
        if (shown(35))
            fileNumber();
        if (shown(37))
            pt::setOwnerItem(items, 42, field(r.ownerName));
    }

private:
    bool shown(int row) const { return rows.shown(row); }

    void shootingDate() { pt::setShootingDate(items, 2, r.shootingTime, localized(5600, 64)); }

    // A known speed is printed as a number, and codes 14 and 15 add their text in brackets: 400
    // with code 15 gives "400(" plus text 5100 and ")". Without a speed the code alone supplies
    // the text, and with neither the optional stays empty.
    void isoSpeed()
    {
        const std::string text14 = localized(5101, 32), text15 = localized(5100, 32);
        std::optional<std::string> text;
        if (r.isoSpeed == 0xFFFF) {
            if (r.isoCode != 0xFFFF)
                text = pt::cameraIsoText(r.isoCode, "%d", &text14, text15);
        } else {
            text = std::to_string(r.isoSpeed);
            if (r.isoCode == 14 || r.isoCode == 15)
                *text += "(" + (r.isoCode == 14 ? text14 : text15) + ")";
        }
        pt::setOptionalText(items, 11, text);
    }

    void imageSize()
    {
        pt::setImageSizeItem(items, 16, r.shot.imageWidth, r.shot.imageHeight);
        // The movie suffix is added only if the size item was really filled, which value 0 shows.
        // prop145Code is asked first; the low four bits of prop09Code decide only when it is not
        // 1.
        if (items.value(16) != 0 || r.hasMovieQuotient != 1)
            return;
        if (static_cast<int16_t>(r.prop145Code) == 1)
            items.appendText(16, (" " + localized(7000, 8)).c_str());
        else if ((r.shot.prop09Code & 0xF) == 3)
            items.appendText(16, (" " + localized(7001, 8)).c_str());
    }

    void movie()
    {
        items.setValue(18, 0);
        // Texts 1058 and 1059 belong to a whole frame rate, 1077 and 1076 to one with a fraction.
        // The pairs must be switched together, as the second text takes one argument in the first
        // case and two in the other.
        const bool plain = r.frameRateFraction == -1;
        const std::string first = localized(plain ? 1058 : 1077, 64);
        const std::string second = localized(plain ? 1059 : 1076, 64);
        items.setText(19, applyFormat(first, {r.movieQuotientWhole, r.movieQuotientTenths}).c_str());
        items.setValue(19, 0);
        items.setText(20, (plain ? applyFormat(second, {r.frameRateWhole})
                                 : applyFormat(second, {r.frameRateWhole, r.frameRateFraction}))
                              .c_str());
        items.setValue(20, 0);
    }

    void flashMode() { items.setCode(22, pt::flashModeCode(r.prop15Copy, false)); }

    void shootingMode()
    {
        const int32_t id = shootingModeCodes().find(r.shot.prop06Code);
        if (id == -1)
            return;
        items.setText(27, localized(id, 64).c_str());
        // The value is set only when the lookup produced a text, so an untranslated mode does not
        // count as filled.
        if (!items.textEmpty(27))
            items.setValue(27, 0);
    }

    void whiteBalanceShift()
    {
        const int16_t a = r.prop157Word1, b = r.prop157Word2;
        if (a == 0x7FFF || b == 0x7FFF)
            return;
        // The signs choose one of nine formats, and the numbers go in without sign: a = -2 and b =
        // 3 give text 7060 with 2 and 3, a = 2 and b = -1 give 7060 + 6 + 2 = 7068.
        const int classB = b > 0 ? 0 : b == 0 ? 1 : 2;
        const int classA = a < 0 ? 0 : a == 0 ? 1 : 2;
        const std::string format = localized(7060 + 3 * classB + classA, 16);
        items.setText(28, applyFormat(format, {a < 0 ? -a : a, b < 0 ? -b : b}).c_str());
        items.setValue(28, 0);
    }

    void whiteBalance()
    {
        // The top four bits say how to read the rest: 0x3005 gives code 5, while 0x3000 and a
        // missing 0xFFFF both give 65535. A zero kind leaves the item cleared.
        const uint16_t kind = r.prop10Code & 0xF000;
        if (kind == 0)
            return;
        if (kind == 0x1000)
            items.setCode(30, 0);
        else if (kind == 0x3000)
            items.setCode(30, (r.prop10Code & 0xFFF) != 0 ? (r.prop10Code & 0xFFF) : 65535);
        else
            items.setCode(30, 65535);
    }

    void pictureSettings()
    {
        items.setCode(34, r.prop0AWord4);
        items.setCode(35, r.prop0AWord6);
        items.setCode(36, r.prop0AWord5);
        // Item 33 gets its value only if at least one of the three codes was accepted, so the
        // values are read back after setCode.
        if (items.value(34) != pt::kNoValue || items.value(35) != pt::kNoValue || items.value(36) != pt::kNoValue)
            items.setValue(33, 0);
    }

    void fileNumber()
    {
        items.clearText(40);
        if (r.fileNumber == -1) {
            const uint16_t a = r.fileInfoWord7, b = r.fileInfoWord8;
            // 0 and 0xFFFF are rejected in either word. A pair of 100 and 12 prints as "100-0012".
            if (a >= 1 && a <= 0xFFFE && b != 0 && b != 0xFFFF) {
                items.printText(40, "%3d-%04d", a, b);
                items.setValue(40, 0);
            }
        } else {
            items.printText(40, "%ld", static_cast<long>(r.fileNumber));
            items.setValue(40, 0);
        }
    }

    const HqvImageProp& r;
    pt::ItemTable& items;
    const pt::DisplaySettings& rows;
};

}  // namespace

int32_t setImageProp(const HqvImageProp& record)
{
    Setter(record).run();
    return 0;
}

// Answers from what the last setImageProp left in the table.
int32_t imageItemValue(int32_t index, char* buffer, int32_t size)
{
    return imageItems().valueText(index, buffer, size, lookupLocalizedText);
}

// A null record is accepted: the table is then only cleared, and the result is still 0.
int32_t setShootingParameters(const uint8_t* record)
{
    pt::ItemTable& items = shootingItems();
    items.clearValues();
    if (record != nullptr)
        items.setCode(12, record[kImageSizeOffset]);
    return 0;
}

int32_t shootingParameterValue(int32_t index, char* buffer, int32_t size)
{
    return shootingItems().valueText(index, buffer, size, lookupLocalizedText);
}

// Only the low 16 bits of the code count, so 0x10003 is looked up as 3.
int32_t imageSizeText(uint32_t code, char* buffer, int32_t size)
{
    return pt::codeText(imageSizeCodes(), static_cast<uint16_t>(code), buffer, size, lookupLocalizedText);
}

}  // namespace pta
