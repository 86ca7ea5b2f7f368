/*
 * Fills the item table from one image-property record and later hands out the item texts.
 * setImageProp wraps the record in a Setter, whose run clears the item values, applies the plain
 * field rows and then calls one method for each composed row the display settings show. Row
 * numbers, tested with shown, and item numbers, written through items, are two separate
 * numberings. The model class, worked out once per record, decides which properties feed which
 * items. The lens type is kept in two places, the item table and lensTypeText, and imageItemValue
 * joins them on reading, so it reflects the record set last.
 */
#include "pbImagePropSetter.h"
#include "pbItemRules.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <optional>
#include <string>

#include "pbDisplayRows.h"
#include "pbItems.h"
#include "pbLocalizedText.h"
#include "pbModelClass.h"
#include "ptFieldRows.h"
#include "ptFormatters.h"
#include "ptLocalizedText.h"
#include "ptSetterTexts.h"

namespace ptb {

namespace {

// Written by lensType and treated apart in imageItemValue, because its full text doesn't fit the
// plain code-to-text path.
constexpr int kLensTypeItem = 67;

bool inList(uint32_t v, std::initializer_list<uint32_t> list)
{
    for (uint32_t x : list) {
        if (x == v)
            return true;
    }
    return false;
}

// Binds the shared lookup helper to this namespace's own text table.
std::string localized(int32_t id, int32_t size)
{
    return pt::localizedText(lookupLocalizedText, id, size);
}

using pt::field;

using R = HqvImageProp;

// The rows whose item is a plain copy or code of one field; the composed rows are the Setter's.
const pt::FieldRow<R> kFieldRows[] = {
    PT_COPY_ROW(R, 0, 0, head.fileInfoText1),    PT_COPY_ROW(R, 1, 1, head.modelName),
    PT_CODE_ROW(R, 3, 7, r.head.modeCode),       PT_COPY_ROW(R, 8, 12, head.shutterText),
    PT_COPY_ROW(R, 9, 13, head.apertureText),    PT_CODE_ROW(R, 10, 14, r.head.prop0AWord8),
    PT_COPY_ROW(R, 13, 19, head.prop16Text),     PT_COPY_ROW(R, 15, 22, prop20TextB),
    PT_COPY_ROW(R, 48, 50, prop141Text),         PT_CODE_ROW(R, 19, 26, r.prop18Word3),
    PT_CODE_ROW(R, 22, 29, r.shot.prop09Code & 0xF), PT_CODE_ROW(R, 25, 34, r.shot.flashFired),
    PT_COPY_ROW(R, 27, 37, shot.flashBiasText),  PT_CODE_ROW(R, 28, 38, r.shot.prop0FCode & 0xF),
    PT_COPY_ROW(R, 32, 44, prop20TextA),
    PT_CODE_ROW(R, 33, 45, r.prop12Absent == 1 ? r.prop12Code + 100 : r.prop12Code),
    PT_CODE_ROW(R, 35, 48, r.prop8DCode),        PT_CODE_ROW(R, 44, 195, r.prop02Code),
    PT_COPY_ROW(R, 68, 17, prop148Entry110Text), PT_COPY_ROW(R, 69, 41, prop148Entry111Text),
    PT_CODE_ROW(R, 70, 46, r.prop158Code),       PT_CODE_ROW(R, 4, 8, r.prop15FBytes[2]),
    PT_CODE_ROW(R, 5, 9, r.prop15FBytes[0]),     PT_CODE_ROW(R, 6, 10, r.prop15FBytes[1]),
    PT_CODE_ROW(R, 21, 28, r.prop164Byte),       PT_CODE_ROW(R, 59, 88, static_cast<int32_t>(r.prop163Group)),
    PT_CODE_ROW(R, 60, 89, static_cast<int32_t>(r.prop163Value)), PT_CODE_ROW(R, 61, 90, r.prop161Byte1),
    PT_CODE_ROW(R, 57, 84, r.prop161Byte3),      PT_CODE_ROW(R, 58, 85, r.prop161Byte2),
    PT_CODE_ROW(R, 62, 91, r.prop162Byte),       PT_CODE_ROW(R, 23, 30, r.prop13Movie),
};

// Keeps only a reference to the record, so the record must outlive run. Methods write straight
// into the shared item table, and many leave early; an item they don't reach keeps the state
// clearValues gave it.
class Setter {
public:
    explicit Setter(const HqvImageProp& r) : r(r), items(imageItems()), rows(displaySettings())
    {
        cls = modelClass(r.modelId, field(r.head.modelName).c_str());
    }

    void run()
    {
        items.clearValues();
        // The clearing above has to come first, since these rows and the methods below write only
        // some of the items.
        pt::applyFieldRows(items, &rows, r, kFieldRows);
        if (shown(2))
            shootingDate();
        // In mode 7 the bias text is not copied, so item 16 stays without a value from this
        // record.
        if (shown(11) && r.head.modeCode != 7)
            items.copy(16, field(r.head.exposureBiasText).c_str());
        if (shown(12))
            exposureShift();
        if (shown(14))
            isoSpeed();
        if (shown(49))
            gps();
        if (shown(16))
            focalRange();
        if (shown(17))
            pt::setTenthsItem(items, 24, r.shot.focalLengthWhole, r.shot.focalLengthTenths);
        if (shown(18))
            pt::setDigitalZoomItem(items, 25, r.shot.digitalZoomMode, r.shot.digitalZoomValue, r.shot.digitalZoomBase,
                                   localized(10512, 16));
        if (shown(20))
            pt::setImageSizeItem(items, 27, r.shot.imageWidth, r.shot.imageHeight);
        if (shown(24))
            movie();
        if (shown(26))
            flashMode();
        if (shown(29))
            redEye();
        if (shown(30))
            shootingMode();
        if (shown(34))
            whiteBalance();
        if (shown(36))
            metering();
        if (shown(37))
            pictureSettings();
        // Classes 2 to 11 get items 75 to 78 from lensKind instead; class 1 gets neither set.
        if (shown(47) && (cls == 0 || cls >= 12))
            lensType();
        if (shown(38))
            colourSpace();
        if (shown(39))
            lensKind();
        // The else branch covers both a class outside 2 to 12 and a hidden row.
        if (cls >= 2 && cls <= 12 && shown(40))
            items.setCode(86, r.prop20Word8);
        else
            items.setValue(86, pt::kNoValue);
        // Class 12 is not in this list although the lens-type test above lets it through. The cast
        // turns a negative class into a huge number, which matches nothing.
        const bool tagged = inList(static_cast<uint32_t>(cls), {0, 1, 13, 14});
        if (shown(52) && tagged)
            items.setCode(81, r.prop148Entry203);
        // 0xFF means no code and leaves item 80 unset. The five listed models use the entry as it
        // is, all others count two higher: entry 1 becomes code 1 on the former and 3 on the
        // latter. The cast keeps the sum within a byte, so 0xFE plus 2 wraps to 0.
        if (shown(53) && tagged && r.prop148Entry202 != 0xFF) {
            const bool plain = inList(r.modelId, {0x80000169, 0x80000176, 0x80000190, 0x80000215, 0x80000254});
            items.setCode(80, static_cast<uint8_t>(r.prop148Entry202 + (plain ? 0 : 2)));
        }
        if (shown(54) && tagged)
            items.setCode(79, r.prop148Entry201);
        if (shown(55) && tagged && !inList(r.modelId, {0x80000176, 0x80000254}))
            items.setCode(82, r.prop148Entry204);
        // Reset before the row test, so a hidden row leaves item 83 without a value.
        items.setValue(83, pt::kNoValue);
        if (shown(56))
            items.setCode(83, r.prop155Flag);
        if (shown(41))
            pt::setKilobytesItem(items, 92, r.fileSize);
        if (shown(66) && !inList(r.modelId, {0x80000189, 0x80000213, 0x80000232, 0x80000234}))
            items.setCode(87, r.prop152Flag);
        if (shown(43))
            customFunctions();
        // These four items are filled for classes from 14 up only. Item 21 has no row of its own:
        // it follows row 14, the one that also shows the ISO speed.
        if (cls > 13) {
            items.setValue(196, pt::kNoValue);
            if (shown(67))
                items.setCode(196, r.prop154Flag);
            if (shown(50))
                items.setCode(15, r.prop18Flag);
            if (shown(51))
                items.setCode(40, r.prop154Word9);
            if (shown(14))
                items.setCode(21, r.prop0AWord7Is15);
        }
        userText(64, 4, field(r.prop150Text));
        userText(65, 5, field(r.prop151Text));
        // The text is cleared first, so a text of 23 bytes or more leaves item 2 empty instead of
        // cut short.
        if (shown(63)) {
            items.clearText(2);
            const std::string t = field(r.prop153Text);
            if (t.size() < 23)
                items.copy(2, t.c_str());
        }
        if (shown(45))
            pt::setOwnerItem(items, 6, field(r.ownerName));
        if (shown(46))
            serialNumber();
        // whiteBalanceShift returns early when there is no shift and relies on this reset of both
        // value and text, which also covers a hidden row.
        items.setValue(43, pt::kNoValue);
        items.clearText(43);
        if (shown(31))
            whiteBalanceShift();
    }

private:
    bool shown(int row) const { return rows.shown(row); }

    void shootingDate()
    {
        // The unsigned time is passed on as a signed 32-bit number, so values from 0x80000000 up
        // arrive negative.
        pt::setShootingDate(items, 3, static_cast<int32_t>(r.head.shootingTime), localized(10530, 64));
    }

    // Prefers the shift in tenths from property 0x22 and falls back to a code from property 0x161
    // when that word is 0 or 0x7FFF. Item 18 gets its value only together with a text, so an
    // unlisted code leaves it empty.
    void exposureShift()
    {
        items.clearText(18);
        const int16_t v = static_cast<int16_t>(r.prop22Word11);
        if (v != 0 && v != 0x7FFF) {
            // The sign is part of the format because the whole part can't carry it: -7 divides to
            // 0 with remainder 7 and prints as "-0.7", while 13 prints as "+1.3".
            if (v > 0)
                items.printText(18, "+%d.%d", v / 10, v % 10);
            else
                items.printText(18, "-%d.%d", -v / 10, -v % 10);
            items.setValue(18, 0);
            return;
        }
        const char* text = nullptr;
        // In this code 32 stands for one full step, and 12 and 20 for one and two thirds. The cast
        // to signed is what lets the negative cases match.
        switch (static_cast<int32_t>(r.prop161Word4)) {
        case 12: text = "+1/3"; break;
        case 20: text = "+2/3"; break;
        case 32: text = "+1"; break;
        case -12: text = "-1/3"; break;
        case -20: text = "-2/3"; break;
        case -32: text = "-1"; break;
        default: return;
        }
        items.setText(18, text);
        items.setValue(18, 0);
    }

    void isoSpeed() { pt::setOptionalText(items, 20, isoText(r.head.isoFromProp0A, r.isoValue, "%d")); }

    void gps()
    {
        const std::pair<const char*, int> texts[] = {{r.gpsLatitudeText, 199},
                                                     {r.gpsLongitudeText, 200},
                                                     {r.gpsAltitudeText, 201}};
        for (const auto& [text, item] : texts) {
            // The pair holds a bare pointer, so the array length is lost and the limit of 32 is
            // given by hand; it also ends a text that fills its field without a terminator.
            const std::string t(text, strnlen(text, 32));
            if (!t.empty())
                items.copy(item, t.c_str());
        }
        const std::string datum = field(r.gpsMapDatumText);
        if (!datum.empty())
            items.copy(202, datum.c_str());
        const std::string date = field(r.gpsDateText);
        // Date and time share item 198, and the time is shown only behind a date.
        if (!date.empty()) {
            items.printText(198, "%s %s", date.c_str(), field(r.gpsTimeText).c_str());
            items.setValue(198, 0);
        }
        const std::string status = field(r.gpsStatusText);
        if (!status.empty()) {
            items.setValue(198, 0);
            // Only "A" and "V" have a code; another status leaves item 197 without one.
            if (status == "A")
                items.setCode(197, 0);
            else if (status == "V")
                items.setCode(197, 1);
        }
    }

    // A lens name wins over the numeric range, and both go to item 23.
    void focalRange()
    {
        const std::string lens = field(r.lensName);
        if (!lens.empty()) {
            items.copy(23, lens.c_str());
            items.setValue(23, 0);
            // A name has no unit, so the one the range case below sets must be taken off.
            items.setUnit(23, pt::kNoId);
            return;
        }
        pt::setFocalRangeItem(items, 23, r.shot.focalLongWhole, r.shot.focalLongTenths, r.shot.focalShortWhole,
                              r.shot.focalShortTenths);
        // The unit is added only if the helper gave the item a value, so a missing range doesn't
        // show a lone unit.
        if (items.value(23) == 0)
            items.setUnit(23, 10531);
    }

    void movie()
    {
        if (r.hasMovieQuotient != 1)
            return;
        items.setValue(31, 0);
        items.setText(32, pt::applyFormat(localized(10035, 64), {r.movieQuotientWhole, r.movieQuotientTenths}).c_str());
        items.setValue(32, 0);
        const std::string prefix = localized(10036, 32);
        // 0xFFFF means the rate is to be taken from movieDivisor; any other flag is itself the
        // rate and is printed as a whole number.
        if (r.movieRateFlag == 0xFFFF) {
            const double x = r.movieDivisor;
            // Adding 1 before cutting off the fraction singles out rates from 23 to just under 24,
            // which get three decimals: 23.976 gives 24.976, then 24, and prints as "23.976".
            // 29.97 gives 30 and prints as "29.97"; an exact 24 gives 25 and prints as "24.00".
            const double rounded = x + 1.0;
            // The negated test also sends NaN to 0, and the upper bound caps large values, because
            // converting a double outside the uint32_t range is undefined.
            const uint32_t whole = !(rounded > 0) ? 0 : rounded >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(rounded);
            items.printText(33, whole == 24 ? "%s%.3lf" : "%s%.2lf", prefix.c_str(), x);
        } else {
            items.printText(33, "%s%d", prefix.c_str(), r.movieRateFlag);
        }
        items.setValue(33, 0);
    }

    void flashMode()
    {
        const int c = pt::flashModeCode(r.prop15Copy, true);
        items.setCode(35, c);
        // Item 36 refines flash codes 1 and 2 and is left alone for the others.
        if (cls > 13 && (c == 1 || c == 2))
            items.setCode(36, r.prop154Word8);
    }

    void redEye()
    {
        const int16_t p = static_cast<int16_t>(r.shot.prop15Code);
        // Bit 0x80 is tested before 0x10, so 0x90 gives 1, not 2. 0xFFFF has both bits set and
        // must be caught first; it stays 65535.
        items.setCode(39, p == -1 ? 65535 : (p & 0x80) ? 1 : (p & 0x10) ? 2 : 0);
    }

    void shootingMode()
    {
        int32_t m = r.shot.prop06Code;
        // These four modes share the text of mode 6. A mode the table doesn't know leaves item 42
        // without a value.
        if (m == 15 || m == 16 || m == 18 || m == 19)
            m = 6;
        const int32_t id = shootingModeCodes().find(m);
        if (id == -1)
            return;
        items.setText(42, localized(id, 64).c_str());
        // Mode 9 carries a number from property 0x84, appended to the mode text unless it is
        // 0x7FFF.
        if (static_cast<int16_t>(r.shot.prop06Code) == 9 && static_cast<int16_t>(r.prop84Code) != 0x7FFF) {
            items.appendText(42, pt::applyFormat(localized(10533, 64), {static_cast<int16_t>(r.prop84Code)}).c_str());
        }
        if (!items.textEmpty(42))
            items.setValue(42, 0);
    }

    void whiteBalance()
    {
        if (const std::optional<int32_t> code = whiteBalanceCode(r.prop10Code))
            items.setCode(47, *code);
    }

    // Only codes 3, 5 and 7 pass; everything else becomes 65535. A missing code (0xFFFF) counts as
    // 3 when settingsMode is 1.
    void metering()
    {
        int32_t a = r.prop19Code;
        if (a == 0xFFFF)
            a = r.settingsMode == 1 ? 3 : 65535;
        if (a != 3 && a != 5 && a != 7)
            a = 65535;
        items.setCode(49, a);
    }

    // Each group of classes has its own items and its own source words for them. Class 0 and
    // classes from 12 up match no case; their picture words go to items 68 to 73 in lensType.
    void pictureSettings()
    {
        switch (cls) {
        case 1:
        case 8:
        case 10:
            items.setCode(62, r.prop22Word1);
            items.setCode(63, r.prop22Word2);
            items.setCode(64, r.prop0AWord4);
            break;
        case 2:
        case 3:
            items.setCode(52, r.prop0AWord4);
            items.setCode(54, r.prop0AWord6);
            items.setCode(56, r.prop0AWord5);
            items.setCode(61, r.prop2CCode);
            break;
        case 4:
        case 5: {
            items.setCode(59, r.prop22Word2);
            items.setCode(60, r.prop22Word3);
            int32_t b = r.prop22Word1;
            // Class 4 needs bit 0x10 set to reach its own codes, so 1 becomes 17; 128 is passed
            // unchanged.
            if (cls == 4 && b != 128)
                b |= 0x10;
            items.setCode(58, b);
            break;
        }
        case 6:
        case 7:
        case 9:
        case 11:
            items.setCode(53, r.prop0AWord4);
            items.setCode(55, r.prop0AWord6);
            items.setCode(57, r.prop0AWord5);
            items.setCode(61, r.prop2CCode);
            // With code 5 in property 0x2B, items 65 and 66 take over from 57 and 61, which were
            // filled just above and are now overwritten with 32767. The order matters.
            if ((cls == 9 || cls == 11) && r.prop2BCode == 5) {
                items.setCode(65, r.prop20Word14);
                items.setCode(66, r.prop20Word15);
                items.setValue(57, 32767);
                items.setValue(61, 32767);
            }
            break;
        default: break;
        }
        // Item 51 stands for the whole group. Classes 2 to 11 always get it; the others only if
        // one of items 52 to 66 received a value.
        bool any = cls >= 2 && cls <= 11;
        for (int i = 52; i <= 66 && !any; ++i)
            any = items.value(i) != pt::kNoValue;
        if (any)
            items.setValue(51, 0);
    }

    // Stores the main code in item 67 and, for some codes, a second part: either a secondary text
    // id in the table or a raw text with a flag in lensTypeText. imageItemValue puts the parts
    // together.
    void lensType()
    {
        LensTypeText& lens = lensTypeText();
        // This state outlives the Setter, so flags from the previous record would otherwise show
        // up in this one's text.
        lens.inParentheses = lens.inBrackets = false;
        items.setSecondary(kLensTypeItem, 0);
        items.setCode(kLensTypeItem, r.prop22Word10);
        const uint16_t s = r.prop22Word10;
        // Codes 33, 34 and 35 each point to their own word of property 0x10D: low half, high half
        // and the extra half. For 34 the high half is read; if it is 66 (65 plus 1), the raw text
        // of property 0x10F is used, otherwise the word is looked up as a code of the same item.
        if (s >= 33 && s <= 35) {
            const uint16_t words[] = {static_cast<uint16_t>(r.prop10DWord & 0xFFFF),
                                      static_cast<uint16_t>(r.prop10DWord >> 16), r.prop10DHalf};
            const uint16_t c = words[s - 33];
            if (c == 65 + (s - 33)) {
                pt::copyField(lens.raw, sizeof lens.raw, field(r.prop10FText));
                lens.inParentheses = true;
            } else {
                const int32_t secondary = items.lookupCode(kLensTypeItem, c);
                // 0 marks "no secondary text" for imageItemValue, so a failed lookup must not be
                // stored as -1.
                items.setSecondary(kLensTypeItem, secondary != -1 ? secondary : 0);
            }
        } else if (s == 0xFFFF) {
            pt::copyField(lens.raw, sizeof lens.raw, field(r.prop10FText));
            lens.inBrackets = true;
        }
        items.setCode(68, r.prop22Word2);
        items.setCode(69, r.prop0AWord4);
        // Code 134, or 0x7FFF in both usual words, switches to the pair from property 0x20 and to
        // items 72 and 73 in place of 70 and 71.
        if (s == 134 || (r.prop0AWord5 == 0x7FFF && r.prop2CCode == 0x7FFF)) {
            items.setCode(72, r.prop20Word14);
            items.setCode(73, r.prop20Word15);
        } else {
            items.setCode(70, r.prop0AWord5);
            items.setCode(71, r.prop2CCode);
        }
    }

    // An embedded profile name wins over the numeric colour space. Item 74 gets a value even if
    // neither is known, and then has an empty text.
    void colourSpace()
    {
        if (inList(static_cast<uint32_t>(cls), {2, 3, 4, 5, 8, 10}))
            return;
        items.clearText(74);
        const std::string icc = field(r.iccProfileName);
        if (!icc.empty()) {
            items.setText(74, icc.c_str());
        } else {
            const int32_t id = r.colourSpace == 1 ? 10569 : r.colourSpace == 2 ? 10570 : -1;
            if (id != -1)
                items.setText(74, localized(id, 64).c_str());
        }
        items.setValue(74, 0);
    }

    void lensKind()
    {
        if (static_cast<int16_t>(r.prop22Word10) != 0x7FFF)
            items.setCode(75, r.prop22Word10);
        if (cls == 8 || cls == 10) {
            items.setCode(76, r.prop45First);
            items.setCode(77, r.prop45Second);
            items.setCode(78, r.prop45Third);
        }
        // Undoes the code set at the top of this method for classes outside 2 to 11, so it has to
        // stay last.
        if (!(cls >= 2 && cls <= 11))
            items.setValue(75, pt::kNoValue);
    }

    // Three sources are tried in order and the first one present wins, each with its own item
    // range: 95 to 109, 110 to 130 and 131 to 194. Item 94 marks that there are custom functions.
    // In each source the low byte of a word is the setting.
    void customFunctions()
    {
        if (static_cast<int16_t>(r.prop0DList[0]) != -1) {
            for (int k = 0; k < 15; ++k) {
                // Element 0 only tells whether the list is present; the 15 functions start at
                // element 1.
                const int16_t v = static_cast<int16_t>(r.prop0DList[k + 1]);
                if (v == -1)
                    continue;
                // Function 4 lands on item 99, whose name differs for class 3. The name is set in
                // both cases, so one chosen for an earlier record doesn't stay.
                if (k == 4)
                    items.setName(99, cls == 3 ? 10068 : 10057);
                items.setCode(95 + k, v & 0xFF);
            }
            items.setValue(94, 0);
        } else if (r.prop1DWords[0] != 0xFFFF) {
            for (int k = 0; k < 21; ++k) {
                const int16_t v = static_cast<int16_t>(r.prop1DWords[k]);
                if (v != -1)
                    items.setCode(110 + k, v & 0xFF);
            }
            items.setValue(94, 0);
        } else if (r.customFunctions[0] != 0xFFFF) {
            for (int k = 0; k < 64; ++k) {
                const int item = 131 + k;
                const uint16_t v = r.customFunctions[k];
                // Certain models don't show the functions at positions 3 and 21; their items lose
                // their value whatever the record holds.
                const bool skip3 = k == 3 && (cls == 8 || cls == 10 || r.modelId == 0x80000232);
                const bool skip21 = k == 21 && (cls == 10 || r.modelId == 0x80000213);
                if (skip3 || skip21) {
                    items.setValue(item, pt::kNoValue);
                    continue;
                }
                items.clearText(item);
                if (v == 0xFFFF)
                    continue;
                // The high byte is the function number, counted one higher for classes 9 and 11
                // and one further model: 0x0302 prints as "C.Fn:03-2", or as "C.Fn:04-2" for
                // those.
                const int n = (v >> 8) + ((cls == 9 || cls == 11 || r.modelId == 0x80000236) ? 1 : 0);
                items.printText(item, "C.Fn:%02d-%d", n, v & 0xFF);
                items.setValue(item, 0);
                items.setValue(94, 0);
            }
        }
    }

    void userText(int row, int item, const std::string& utf8)
    {
        // Cleared before the row test, so a hidden row doesn't keep an old text.
        items.clearText(item);
        if (!shown(row))
            return;
        // The system encoding of this platform is UTF-8, so the text passes unchanged.
        items.setText(item, utf8.c_str());
        // An empty text gives no value, so the item counts as absent rather than blank.
        items.setValue(item, items.textEmpty(item) ? pt::kNoValue : 0);
    }

    void serialNumber()
    {
        items.clearText(203);
        if (r.hasProp0E != 1 || r.prop0EValue == 0)
            return;
        items.setValue(203, 0);
        // Class 2 prints the high half as four hex digits and the low half as five decimals:
        // 0x00120045 becomes "0012" and "00069", so "001200069". Other classes print the whole
        // number with leading zeros to ten digits.
        if (cls == 2)
            items.printText(203, "%04X%05u", r.prop0EValue >> 16, r.prop0EValue & 0xFFFF);
        else
            items.printText(203, "%010u", r.prop0EValue);
    }

    // Joins two signed shifts into one text, the first as A or B and the second as G or M, with
    // the letter replacing the sign: -3 and 2 give "B3, G2 ". Nothing is written if both are 0 or
    // both 0x7FFF; a single 0 still prints as a 0 so that both places are filled.
    void whiteBalanceShift()
    {
        const int16_t a = static_cast<int16_t>(r.prop22Word12);
        const int16_t g = static_cast<int16_t>(r.prop22Word13);
        if ((a == 0 && g == 0) || (a == 0x7FFF && g == 0x7FFF))
            return;
        char text[64];
        if (a == 0)
            std::snprintf(text, sizeof text, "  0,");
        else if (a < 0)
            std::snprintf(text, sizeof text, "B%d,", -a);
        else
            std::snprintf(text, sizeof text, "A%d,", a);
        items.setText(43, text);
        if (g == 0)
            std::snprintf(text, sizeof text, "  0 ");
        else if (g < 0)
            std::snprintf(text, sizeof text, " M%d ", -g);
        else
            std::snprintf(text, sizeof text, " G%d ", g);
        items.appendText(43, text);
        items.setValue(43, 0);
    }

    const HqvImageProp& r;
    pt::ItemTable& items;
    const pt::DisplaySettings& rows;
    // Set in the constructor and unchanged afterwards; the methods use it to choose among models.
    int cls = 0;
};

}  // namespace

LensTypeText& lensTypeText()
{
    // A single instance for the whole process, like the item table it completes; the braces start
    // it with both flags off.
    static LensTypeText state{};
    return state;
}

int32_t setImageProp(const HqvImageProp& record)
{
    Setter(record).run();
    return 0;
}

int32_t imageItemValue(int32_t index, char* buffer, int32_t size)
{
    pt::ItemTable& items = imageItems();
    if (index != kLensTypeItem)
        return items.valueText(index, buffer, size, lookupLocalizedText);
    // Returns before the buffer is written, so the caller must go by the returned 0 and not by the
    // buffer's content.
    if (buffer == nullptr || size < 1 || items.value(index) == pt::kNoValue)
        return 0;
    lookupLocalizedText(items.value(index), buffer, size);
    std::string text(buffer, strnlen(buffer, static_cast<size_t>(size)));
    const LensTypeText& lens = lensTypeText();
    const std::string raw(lens.raw, strnlen(lens.raw, sizeof lens.raw));
    // The order sets the precedence: a secondary text or a raw text in parentheses is added behind
    // the looked-up text, while brackets replace it altogether. Without any of these the buffer
    // already holds the final text and only its length is needed.
    if (items.secondary(index) != 0)
        text += "(" + localized(items.secondary(index), 32) + ")";
    else if (lens.inParentheses)
        text += "(" + raw + ")";
    else if (lens.inBrackets)
        text = "[" + raw + "]";
    else
        return pt::textLength(buffer, size);
    return pt::fillBuffer(buffer, size, text);
}

}  // namespace ptb
