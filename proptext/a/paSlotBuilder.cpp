/*
 * Turns the values collected in the input slot table into a finished image-property record. The
 * entry point reads the table through a small reader class, fills the record section by section
 * with markers such as 0xFFFF or 0x7FFF for missing codes, and then blanks fields that the mode or
 * model rules out. Order matters, because the exposure, flash and clean-up steps read the model
 * name, mode code and other fields written before them. The table is shared by the whole process,
 * so its set flags are reset last, after the final read.
 */
#include "paSlotBuilder.h"

#include <cstring>

#include "paInputSlots.h"
#include "ptBuilderInput.h"
#include "ptFormatters.h"
#include "ptSlotFields.h"

namespace pta {

namespace {

using pt::PropertyView;
using pt::Rational;

// The property slot table of this library.
class Slots : public pt::SlotReader {
public:
    Slots() : pt::SlotReader(propertySlots()) {}
};

// Needs r.modelName to be filled already. The three texts start empty, so a missing value leaves
// an empty string. Models that are not the maker's take all three from slotExifExposure, while the
// maker's own combine several slots.
void exposureTexts(const Slots& s, HqvImageProp& r)
{
    std::memset(r.shutterText, 0, sizeof r.shutterText);
    std::memset(r.apertureText, 0, sizeof r.apertureText);
    std::memset(r.exposureBiasText, 0, sizeof r.exposureBiasText);
    if (!pt::isMakerModel(r.modelName)) {
        const pt::SlotExposure t = pt::slotExifExposure(s, false);
        pt::copyField(r.shutterText, sizeof r.shutterText, t.shutter);
        pt::copyField(r.apertureText, sizeof r.apertureText, t.aperture);
        pt::copyField(r.exposureBiasText, sizeof r.exposureBiasText, t.bias);
        return;
    }
    const bool exif = pt::slotNewerExif(s);
    // A non-zero word in 0x3400 wins over the APEX value in 0x700, where 100.0 means no value.
    const uint16_t code = s.word(0x3400, 0);
    if (code != 0)
        pt::copyField(r.shutterText, sizeof r.shutterText, pt::formatTenthsShutter(code, false));
    else if (s.f32(0x700) != 100.0f)
        pt::copyField(r.shutterText, sizeof r.shutterText,
                      pt::formatShutterFromApex(s.f32(0x700), pt::firstLineShutterTable()));
    if (s.set(0x6200))
        pt::copyField(r.apertureText, sizeof r.apertureText, pt::formatExifApertureOf(s.rational(0x6200), {}));
    // The Exif aperture written above is final only with a newer Exif version; otherwise a float
    // in 0x600 other than its missing marker -1.0 replaces it.
    if (!(exif && s.set(0x6200))) {
        const float v = s.f32(0x600);
        if (v != -1.0f)
            pt::copyField(r.apertureText, sizeof r.apertureText,
                          pt::formatOlderMakerAperture(v, r.modelName, s.word(0x3F00, 0), s.word(0x4300, 0)));
        else if (pt::isOldModel(r.modelName, true))
            std::memset(r.apertureText, 0, sizeof r.apertureText);
    }
    if (s.f32(0x800) != 100.0f)
        pt::copyField(r.exposureBiasText, sizeof r.exposureBiasText, pt::formatExposureSteps(s.f32(0x800)));
}

void movie(const Slots& s, HqvImageProp& r)
{
    r.hasMovieQuotient = 0;
    r.frameRateWhole = r.movieQuotientWhole = r.movieQuotientTenths = 0;
    // Stays -1 unless 0x9800 holds a usable rational, and then makes the quotient below divide by
    // the whole number q.
    r.frameRateFraction = -1;
    const uint16_t q = s.word(0x30000009, 0);
    if (!(s.set(0x30000001) && s.word(0x30000001, 0) != 0 && s.set(0x30000009) && q != 0))
        return;
    r.hasMovieQuotient = 1;
    const Rational rate = s.rational(0x9800);
    const bool hasRate = s.set(0x9800) && rate.denominator != 0;
    if (hasRate) {
        r.frameRateWhole = static_cast<uint16_t>(rate.numerator / rate.denominator);
        r.frameRateFraction =
            pt::fractionDigits(rate.numerator % rate.denominator, rate.denominator, &r.frameRateWhole, 100, 10);
    } else {
        r.frameRateWhole = q;
    }
    const uint64_t m = s.set(0x8F00) ? s.u32(0x8F00) : s.word(0x3000000A, 0);
    if (m == 0)
        return;
    if (r.frameRateFraction != -1 && rate.numerator != 0) {
        // Dividing by the rate means multiplying by its denominator first, in 64 bits. With m =
        // 900 and a rate of 30000/1001, 900900 / 30000 gives 30 and leaves 900 for the tenths.
        const uint64_t scaled = m * rate.denominator;
        r.movieQuotientWhole = static_cast<uint16_t>(scaled / rate.numerator);
        r.movieQuotientTenths = static_cast<uint16_t>(
            pt::fractionDigits(scaled % rate.numerator, rate.numerator, &r.movieQuotientWhole, 100, 10));
    } else {
        r.movieQuotientWhole = static_cast<uint16_t>(m / q);
        // Truncates to one decimal: m = 100 and q = 30 give 3 whole and 10 * 10 / 30 = 3 tenths.
        r.movieQuotientTenths = static_cast<uint16_t>(m % q * 10 / q);
    }
}

}  // namespace

int32_t makeImagePropFromSlots(HqvImageProp* record)
{
    // Returns before the table is touched, so the set flags survive this failure.
    if (record == nullptr)
        return -1;
    const Slots s;
    HqvImageProp& r = *record;
    r.recordSize = kImagePropSize;
    s.text(0x1, 12, r.fileInfoText1, sizeof r.fileInfoText1);
    r.fileSize = s.get(0x1).u32At(524);
    s.text(0x200, 0, r.modelName, sizeof r.modelName);
    r.shootingTime = s.set(0x400) ? static_cast<int32_t>(s.u32(0x400)) : 0;
    s.text(0x8000300, 0, r.ownerName, sizeof r.ownerName);
    r.modeCode = pt::slotModeCode(s);

    exposureTexts(s, r);
    std::memset(r.prop16Text, 0, sizeof r.prop16Text);
    if (s.set(0x3A00))
        pt::copyField(r.prop16Text, sizeof r.prop16Text, pt::formatExposureSteps(s.f32(0x3A00)));
    r.isoSpeed = s.word(0x2700, 0xFFFF);
    // The code from 0x2500 counts only while no speed is set in 0x2700.
    r.isoCode = s.set(0x2700) ? 0xFFFF : s.word(0x2500, 0xFFFF);
    pt::putSlotFocal(s, r);
    r.shot.digitalZoomMode = s.word(0x2100, 0xFFFF);
    // Base and value are used as a pair; if either slot is unset, both become 0.
    const bool zoom = s.set(0x4000) && s.set(0x4100);
    r.shot.digitalZoomBase = zoom ? s.word(0x4000, 0) : 0;
    r.shot.digitalZoomValue = zoom ? s.word(0x4100, 0) : 0;

    pt::slotImageSize(s, &r.shot.imageWidth, &r.shot.imageHeight);
    r.shot.prop09Code = s.word(0x1E00, 0xFFFF);
    r.shot.prop06Code = s.word(0x1600, 0xFFFF);
    r.prop10Code = s.word(0x3200, 0xFFFF);
    r.prop0AWord8 = s.word(0x2600, 0xFFFF);
    r.prop0AWord4 = s.word(0x2200, 0x7FFF);
    r.prop0AWord5 = s.word(0x2300, 0x7FFF);
    r.prop0AWord6 = s.word(0x2400, 0x7FFF);
    r.prop18Word3 = s.word(0x3E00, 0xFFFF);
    r.settingsMode = s.set(0xB00) ? s.get(0xB00).byte(0) : 0xFFFF;
    r.prop19Code = s.word(0x4200, 0xFFFF);
    r.prop2BCode = s.word(0x5F00, 0xFFFF);
    r.prop8DCode = s.word(0x8D00, 0xFFFF);
    r.prop108Word2 = s.set(0x10800) ? s.get(0x10800).u16At(4) : 0xFFFF;
    const pt::SlotProp12 prop12 = pt::slotProp12(s);
    r.prop12Code = prop12.code;
    r.prop12FromProp18 = prop12.highByteZero;
    r.prop02Code = pt::slotProp02Code(s);
    pt::putSlotFlash(pt::slotFlash(s, pt::isMakerModel(r.modelName), pt::slotNewerExif(s)), r);

    uint32_t fileNumber = 0;
    pt::slotFileNumber(s, &fileNumber, &r.fileInfoWord7, &r.fileInfoWord8);
    r.fileNumber = static_cast<int32_t>(fileNumber);
    movie(s, r);
    r.colourSpace = pt::slotColourSpace(s, false);
    // No slot carries these; their missing values mean no value to the setter.
    r.prop145Code = 0xFFFF;
    r.prop143Flag = r.prop144Flag = 0;
    r.prop157Word1 = r.prop157Word2 = 0x7FFF;

    // Has to follow exposureTexts, which would otherwise write the text again.
    if (pt::isMakerModel(r.modelName) && (r.modeCode == 4 || r.modeCode == 0xFFFF))
        std::memset(r.exposureBiasText, 0, sizeof r.exposureBiasText);
    if (r.modeCode == 0x6B || r.modeCode == 0x6F || r.modeCode == 0x71 || r.modeCode == 0x72 || r.prop2BCode != 0xFFFF)
        r.prop0AWord4 = r.prop0AWord6 = r.prop0AWord5 = 0x7FFF;
    const uint32_t modelId = s.u32(0x7A00);
    // Applies to model ids with the top bit clear, apart from the three listed.
    if ((r.modeCode == 0x65 || r.modeCode == 4) && s.set(0x7A00) && static_cast<int32_t>(modelId) >= 0 &&
        modelId != 0x1100000 && modelId != 0x1140000 && modelId != 0x1668000)
        std::memset(r.shot.flashBiasText, 0, sizeof r.shot.flashBiasText);
    // The missing marker 0xFFFF also has bit 0 set, so it clears the text too.
    if (r.prop15Copy & 1)
        std::memset(r.shot.flashBiasText, 0, sizeof r.shot.flashBiasText);
    propertySlots().resetFlags();
    return 0;
}

}  // namespace pta
