/*
 * Builds the current record and the simple record from property slots filled by earlier calls,
 * with no parsed file involved. Each builder reads the shared slot table by key, puts a missing
 * value where a slot is not set, and finally resets the table's flags, so one round of filling
 * serves one build. The model name and mode are read early because the choice of exposure texts
 * and the closing rules depend on them. A null record returns -1 before that reset and leaves the
 * slots as they were.
 */
#include "pbSlotBuilders.h"

#include <cstring>

#include "pbInputSlots.h"
#include "ptBuilderInput.h"
#include "ptFormatters.h"
#include "ptSlotFields.h"

namespace ptb {

namespace {

using pt::PropertyView;
using pt::Rational;

// The property slot table of this library.
class Slots : public pt::SlotReader {
public:
    Slots() : pt::SlotReader(propertySlots()) {}
};

void isoOf(const Slots& s, uint32_t* fromProp0A, uint32_t* value)
{
    // Slot 0x2700 wins over 0x2500. The camera code from 0x2500 is sign-extended, so 0x8001
    // becomes 0xFFFF8001 in the 32-bit value, while the speed from 0x2700 is not.
    if (s.set(0x2700)) {
        *value = s.word(0x2700, 0xFFFF);
        *fromProp0A = 0;
    } else if (s.set(0x2500)) {
        *value = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(s.word(0x2500, 0))));
        *fromProp0A = 1;
    } else {
        *value = 0xFFFF;
        *fromProp0A = 0;
    }
}

pt::SlotExposure exposureTexts(const Slots& s, const char* modelName, bool padded)
{
    if (!pt::isMakerModel(modelName))
        return pt::slotExifExposure(s, padded);
    pt::SlotExposure t;
    const bool newerExif = pt::slotNewerExif(s);
    const Rational f = s.rational(0x6200);
    if (s.set(0x6200) && f.denominator != 0)
        t.aperture = pt::formatExifApertureOf(f, {});
    // With newer Exif data and slot 0x6200 set, the Exif aperture stands. Otherwise slot 0x600
    // decides: a real value replaces the text, while -1 clears it except on old models, which keep
    // the Exif text.
    if (!(newerExif && s.set(0x6200))) {
        const float v = s.f32(0x600);
        if (v == -1.0f) {
            if (!pt::isOldModel(modelName))
                t.aperture.clear();
        } else {
            t.aperture = pt::formatOlderMakerAperture(v, modelName, s.word(0x3F00, 0), s.word(0x4300, 0));
        }
    }
    t.shutter =
        pt::formatOlderMakerShutter(s.word(0x3400, 0), s.f32(0x700), s.rational(0x6100), pt::shutterTable(), padded);
    // 100 means no bias, as in the shooting record of the stream builders.
    if (s.set(0x800) && s.f32(0x800) != 100.0f)
        t.bias = pt::formatExposureSteps(s.f32(0x800));
    return t;
}

// Fields this builder has no slot for take their missing values, so the setter shows nothing of
// them (a caller's zero-filled block would otherwise read as codes of 0).
void absentFields(HqvImageProp& r)
{
    std::memset(r.prop141Text, 0, sizeof r.prop141Text);
    char* gps[] = {r.gpsLatitudeText, r.gpsLongitudeText, r.gpsAltitudeText, r.gpsTimeText, r.gpsDateText,
                   r.gpsStatusText};
    // The array holds bare pointers, so sizeof would give the size of a pointer; the length is
    // therefore written out.
    for (char* text : gps)
        std::memset(text, 0, 32);
    std::memset(r.gpsMapDatumText, 0, sizeof r.gpsMapDatumText);
    std::memset(r.lensName, 0, sizeof r.lensName);
    std::memset(r.iccProfileName, 0, sizeof r.iccProfileName);
    std::memset(r.prop148Entry110Text, 0, sizeof r.prop148Entry110Text);
    std::memset(r.prop148Entry111Text, 0, sizeof r.prop148Entry111Text);
    std::memset(r.prop150Text, 0, sizeof r.prop150Text);
    std::memset(r.prop151Text, 0, sizeof r.prop151Text);
    pt::copyField(r.prop10FText, sizeof r.prop10FText, " ");
    r.prop148Entry201 = r.prop148Entry202 = r.prop148Entry203 = r.prop148Entry204 = 0xFF;
    r.prop18Flag = r.prop0AWord7Is15 = r.prop154Word8 = r.prop154Word9 = r.prop155Flag = 0xFF;
    r.prop152Flag = r.prop154Flag = r.prop158Code = r.prop161Byte1 = r.prop161Byte2 = r.prop161Byte3 = 0xFF;
    r.prop162Byte = r.prop164Byte = r.prop13Movie = 0xFF;
    std::memset(r.prop15FBytes, 0xFF, sizeof r.prop15FBytes);
    r.prop161Word4 = 0;
    r.prop163Group = r.prop163Value = 0xFFFF;
    r.shot.prop15Code = r.prop15Copy = 0xFFFF;
}

void stepTextsOf(const Slots& s, HqvImageProp& r)
{
    std::memset(r.prop20TextA, 0, sizeof r.prop20TextA);
    std::memset(r.prop20TextB, 0, sizeof r.prop20TextB);
    if (s.set(0x4700) && s.set(0x4800)) {
        // The slot holds signed steps of 1/32: 0xFFF0 is -16 and gives -0.5. Slot 0x4700 chooses
        // the text, 3 for B and 4 for A.
        const float v = static_cast<float>(static_cast<int16_t>(s.word(0x4800, 0))) / 32.0f;
        const uint16_t w3 = s.word(0x4700, 0);
        if (w3 == 3)
            pt::copyField(r.prop20TextB, sizeof r.prop20TextB, pt::formatExposureSteps(v));
        if (w3 == 4)
            pt::copyField(r.prop20TextA, sizeof r.prop20TextA, pt::formatExposureSteps(v));
    }
    // 1 selects the offset in 0x9200 and applies it to word 12, 2 selects 0x9300 and word 13;
    // other values apply none. A selected offset also replaces a text A written above.
    const uint16_t w9 = s.word(0x9100, 0);
    const int adjustment = w9 == 1 ? 1 : w9 == 2 ? 2 : 0;
    const int16_t e = static_cast<int16_t>(adjustment == 1 ? s.word(0x9200, 0) : adjustment == 2 ? s.word(0x9300, 0) : 0);
    r.prop22Word12 = s.word(0x9400, 0x7FFF);
    r.prop22Word13 = s.word(0x9500, 0x7FFF);
    if (adjustment != 0)
        pt::copyField(r.prop20TextA, sizeof r.prop20TextA, pt::formatExposureSteps(e));
    // The offset is added only to a slot that is set; otherwise the missing value 0x7FFF would
    // turn into an ordinary number. An offset of -2 on 5 gives 3.
    if (adjustment == 1 && s.set(0x9400))
        r.prop22Word12 = static_cast<uint16_t>(e + r.prop22Word12);
    if (adjustment == 2 && s.set(0x9500))
        r.prop22Word13 = static_cast<uint16_t>(e + r.prop22Word13);
}

void movieOf(const Slots& s, HqvImageProp& r)
{
    r.hasMovieQuotient = 0;
    r.movieRateFlag = r.movieQuotientWhole = r.movieQuotientTenths = 0;
    const uint16_t divisor = s.word(0x30000009, 0);
    // Both slots must be set and non-zero, which also protects the divisions below.
    if (!(s.set(0x30000001) && s.word(0x30000001, 0) != 0 && s.set(0x30000009) && divisor != 0))
        return;
    r.hasMovieQuotient = 1;
    r.movieRateFlag = divisor;
    // The 32-bit count is preferred to the 16-bit one. 1000 over 30 gives 33 and 10 * 10 / 30 = 3,
    // so 33.3; a count of zero leaves the quotient at 0.0 but still marked as present.
    const uint32_t count = s.set(0x8F00) ? s.u32(0x8F00) : s.word(0x3000000A, 0);
    if (count != 0) {
        r.movieQuotientWhole = static_cast<uint16_t>(count / divisor);
        r.movieQuotientTenths = static_cast<uint16_t>((count % divisor) * 10 / divisor);
    }
}

}  // namespace

int32_t makeImagePropFromSlots(HqvImageProp* record)
{
    if (record == nullptr)
        return -1;
    const Slots s;
    HqvImageProp& r = *record;
    // Runs before all other writes, so that a later step can still replace a missing value with a
    // real one.
    absentFields(r);
    r.recordSize = kImagePropSize;
    std::memset(r.head.spareText, 0, sizeof r.head.spareText);
    std::memset(r.head.fileInfoText0, 0, sizeof r.head.fileInfoText0);
    // Slot 0x1 serves twice: for this text and, further down, for the file size at 524.
    s.text(0x1, 12, r.head.fileInfoText1, sizeof r.head.fileInfoText1);
    s.text(0x200, 0, r.head.modelName, sizeof r.head.modelName);
    r.head.shootingTime = s.set(0x400) ? s.u32(0x400) : 0;
    r.head.modeCode = pt::slotModeCode(s);
    // Read without asking whether the slot is set; the flash-bias rule near the end tests the flag
    // itself.
    r.modelId = propertySlots().bytes(0x7A00).u32(0);

    const bool maker = pt::isMakerModel(r.head.modelName);
    const bool newerExif = pt::slotNewerExif(s);
    const pt::SlotExposure texts = exposureTexts(s, r.head.modelName, false);
    pt::copyField(r.head.apertureText, sizeof r.head.apertureText, texts.aperture);
    pt::copyField(r.head.shutterText, sizeof r.head.shutterText, texts.shutter);
    pt::copyField(r.head.exposureBiasText, sizeof r.head.exposureBiasText, texts.bias);
    std::memset(r.head.prop16Text, 0, sizeof r.head.prop16Text);
    if (s.set(0x3A00))
        pt::copyField(r.head.prop16Text, sizeof r.head.prop16Text, pt::formatExposureSteps(s.f32(0x3A00)));
    isoOf(s, &r.head.isoFromProp0A, &r.isoValue);
    pt::putSlotFocal(s, r);
    pt::slotImageSize(s, &r.shot.imageWidth, &r.shot.imageHeight);
    pt::putSlotFlash(pt::slotFlash(s, maker, newerExif), r);

    r.head.prop0AWord8 = s.word(0x2600, 0xFFFF);
    r.prop22Word11 = s.word(0x5600, 0x7FFF);
    r.shot.digitalZoomMode = s.word(0x2100, 0xFFFF);
    r.shot.digitalZoomBase = s.word(0x4000, 0);
    r.shot.digitalZoomValue = s.word(0x4100, 0);
    r.shot.prop09Code = s.word(0x1E00, 0xFFFF);
    r.shot.prop06Code = s.word(0x1600, 0xFFFF);
    r.prop10Code = s.word(0x3200, 0xFFFF);
    // The missing value belongs to the field: 0x7FFF here and in the prop22 words, 0xFFFF in
    // others such as prop10Code. Exchanging them would make a missing value look like a real one.
    r.prop0AWord4 = s.word(0x2200, 0x7FFF);
    r.prop0AWord6 = s.word(0x2400, 0x7FFF);
    r.prop0AWord5 = s.word(0x2300, 0x7FFF);
    r.prop22Word1 = s.word(0x4D00, 0x7FFF);
    r.prop22Word2 = s.word(0x4E00, 0x7FFF);
    r.prop22Word3 = s.word(0x4F00, 0x7FFF);
    r.fileSize = s.get(0x1).u32At(524);
    s.text(0x8000300, 0, r.ownerName, sizeof r.ownerName);
    r.hasProp0E = s.set(0x3000) ? 1 : 0;
    // Read even when the slot is not set, so only hasProp0E tells whether it counts.
    r.prop0EValue = s.u32(0x3000);
    r.prop18Word3 = s.word(0x3E00, 0xFFFF);
    r.settingsMode = s.set(0xB00) ? s.get(0xB00).byte(0) : 0xFFFF;
    r.prop19Code = s.word(0x4200, 0xFFFF);
    // Slot 0x8400 has priority, and 0x5400 is read only without it.
    r.prop84Code = s.set(0x8400) ? s.word(0x8400, 0x7FFF) : s.word(0x5400, 0x7FFF);
    r.prop20Word14 = s.word(0x9600, 0x7FFF);
    r.prop20Word15 = s.word(0x9700, 0x7FFF);
    r.prop22Word10 = s.word(0x5500, 0x7FFF);
    r.prop20Word8 = s.word(0x4C00, 0xFFFF);
    r.prop2BCode = s.word(0x5F00, 0xFFFF);
    r.prop2CCode = s.word(0x6000, 0x7FFF);
    r.prop3CValue = s.u32(0x7900);
    r.prop8DCode = s.word(0x8D00, 0xFFFF);

    const pt::SlotProp12 prop12 = pt::slotProp12(s);
    r.prop12Absent = prop12.highByteZero;
    r.prop12Code = prop12.code;
    pt::slotFileNumber(s, &r.fileNumber, &r.fileInfoWord7, &r.fileInfoWord8);

    for (uint16_t& e : r.prop0DList)
        e = 0xFFFF;
    if (s.set(0x2900)) {
        for (uint32_t i = 1; i <= 15; ++i) {
            const uint16_t w = s.get(0x2900).word(i);
            // Words below 0x100 are dropped and the others kept whole, so 0x0003 is skipped and
            // 0x0103 stored as it is; the older stream builder keeps the low byte instead. Element
            // 0 again marks that something was found.
            if (w != 0xFFFF && w >= 0x100) {
                r.prop0DList[i] = w;
                r.prop0DList[0] = 0;
            }
        }
    }
    // Word 0 of the slot is skipped, so entry 0 holds word 1 and entry 20 holds word 21.
    for (uint32_t i = 0; i < 21; ++i)
        r.prop1DWords[i] = s.set(0x2B00) ? s.get(0x2B00).word(i + 1) : 0xFFFF;
    for (uint16_t& w : r.customFunctions)
        w = 0xFFFF;
    const PropertyView functions = s.set(0x8100) ? s.get(0x8100) : s.get(0x8200);
    if (functions.present()) {
        // Word 0 gives a length in bytes that includes itself: 42 means 20 values. The arithmetic
        // is signed so that a length of 0 gives -1 and no pass. The loop also stops at 64 entries
        // and where the slot's data ends.
        const int32_t limit = (static_cast<int32_t>(functions.word(0)) - 2) / 2;
        for (int32_t i = 0; i < 64 && i < limit && (static_cast<uint32_t>(i) + 2) * 2 <= functions.length(); ++i)
            r.customFunctions[i] = functions.word(static_cast<uint32_t>(i) + 1);
    }
    r.prop02Code = pt::slotProp02Code(s);

    movieOf(s, r);
    stepTextsOf(s, r);
    r.colourSpace = pt::slotColourSpace(s, true);
    r.prop45First = r.colourSpace;
    r.prop45Second = propertySlots().bytes(0x2300).word(0);
    r.prop45Third = propertySlots().bytes(0x6000).word(0);

    // Maker models show no exposure bias in mode 4 or an unknown mode. This must follow the
    // copying of the texts, which would otherwise put the bias back.
    if (maker && (r.head.modeCode == 4 || r.head.modeCode == 0xFFFF))
        std::memset(r.head.exposureBiasText, 0, sizeof r.head.exposureBiasText);
    const int32_t id = static_cast<int32_t>(r.modelId);
    // The flash bias is removed in modes 101 and 4, but only with a model id that is set, below
    // 0x80000000 and not one of the three listed.
    if ((r.head.modeCode == 101 || r.head.modeCode == 4) && s.set(0x7A00) && id >= 0 && r.modelId != 0x01100000 &&
        r.modelId != 0x01140000 && r.modelId != 0x01668000)
        std::memset(r.shot.flashBiasText, 0, sizeof r.shot.flashBiasText);
    // Comes last because the reads above depend on these flags.
    propertySlots().resetFlags();
    return 0;
}

int32_t makeSimpleImagePropFromSlots(HqvSimpleImageProp* record)
{
    if (record == nullptr)
        return -1;
    const Slots s;
    HqvSimpleImageProp& r = *record;
    r.recordSize = kSimpleImagePropSize;
    s.text(0x1, 12, r.fileInfoText1, sizeof r.fileInfoText1);
    s.text(0x200, 0, r.modelName, sizeof r.modelName);
    r.shootingTime = s.set(0x400) ? s.u32(0x400) : 0;
    r.modeCode = pt::slotModeCode(s);
    // slotFocal delivers both ends of the range as well, but this record has room only for the
    // focal length itself.
    uint16_t longEnd[2], shortEnd[2], focal[2];
    pt::slotFocal(s, longEnd, shortEnd, focal);
    r.focalLengthWhole = focal[0];
    r.focalLengthTenths = focal[1];
    // The simple record asks for padded shutter texts, where the full record asks for unpadded
    // ones.
    const pt::SlotExposure texts = exposureTexts(s, r.modelName, true);
    pt::copyField(r.shutterText, sizeof r.shutterText, texts.shutter);
    pt::copyField(r.apertureText, sizeof r.apertureText, texts.aperture);
    uint32_t iso = 0xFFFF;
    isoOf(s, &r.isoFromProp0A, &iso);
    // isoOf works in 32 bits; the cast brings a sign-extended 0xFFFF8001 back to 0x8001 and keeps
    // 0xFFFF as missing.
    r.isoValue = static_cast<uint16_t>(iso);
    propertySlots().resetFlags();
    return 0;
}

}  // namespace ptb
