#include "paSlotBuilder.h"

#include <cstring>

#include "paInputSlots.h"
#include "ptBuilderInput.h"
#include "ptFormatters.h"

namespace pta {

namespace {

using pt::PropertyView;
using pt::Rational;

// The property slot table of this library.
class Slots : public pt::SlotReader {
public:
    Slots() : pt::SlotReader(propertySlots()) {}
};

void exposureTexts(const Slots& s, HqvImageProp& r)
{
    std::memset(r.shutterText, 0, sizeof r.shutterText);
    std::memset(r.apertureText, 0, sizeof r.apertureText);
    std::memset(r.exposureBiasText, 0, sizeof r.exposureBiasText);
    if (!pt::isMakerModel(r.modelName)) {
        pt::copyField(r.shutterText, sizeof r.shutterText, pt::formatExifShutterOf(s.rational(0x6100), s.rational(0x6300)));
        pt::copyField(r.apertureText, sizeof r.apertureText,
                      pt::formatExifApertureOf(s.rational(0x6200), s.rational(0x6400)));
        const Rational b = s.rational(0x6500);
        if (b.denominator != 0)
            pt::formatField(r.exposureBiasText, sizeof r.exposureBiasText, "%g",
                            static_cast<double>(static_cast<int32_t>(b.numerator)) / static_cast<int32_t>(b.denominator));
        return;
    }
    const bool exif = s.word(0x8C00, 0) != 0 && pt::isNewerExifVersion(s.get(0x6700));
    const uint16_t code = s.word(0x3400, 0);
    if (code != 0)
        pt::copyField(r.shutterText, sizeof r.shutterText, pt::formatTenthsShutter(code, false));
    else if (s.f32(0x700) != 100.0f)
        pt::copyField(r.shutterText, sizeof r.shutterText,
                      pt::formatShutterFromApex(s.f32(0x700), pt::firstLineShutterTable()));
    if (s.set(0x6200))
        pt::copyField(r.apertureText, sizeof r.apertureText, pt::formatExifApertureOf(s.rational(0x6200), {}));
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

void focal(const Slots& s, HqvImageProp& r)
{
    r.focalLongWhole = r.focalLongTenths = r.focalShortWhole = r.focalShortTenths = 0xFFFF;
    const Rational a = s.rational(0x3600), b = s.rational(0x3700);
    if (!s.set(0x3600) || !s.set(0x3700) || a.denominator == 0 || b.denominator == 0) {
        r.focalLengthWhole = r.focalLengthTenths = 0xFFFF;
        return;
    }
    pt::splitFocal(a.numerator, a.denominator, &r.focalLongWhole, &r.focalLongTenths);
    pt::splitFocal(b.numerator, b.denominator, &r.focalShortWhole, &r.focalShortTenths);
    const Rational f = s.rational(0x1A00);
    if (s.set(0x1A00) && f.denominator != 0) {
        pt::splitFocal(f.numerator, f.denominator, &r.focalLengthWhole, &r.focalLengthTenths);
    } else if (s.set(0x1300)) {
        const uint32_t t = (s.word(0x1300, 0) * 100u / 32 + 5) / 10;
        r.focalLengthWhole = static_cast<uint16_t>(t / 10);
        r.focalLengthTenths = static_cast<uint16_t>(t % 10);
    }
}

void flash(const Slots& s, HqvImageProp& r)
{
    r.flashFired = r.prop0FCode = r.prop15Code = r.prop15Copy = 0xFFFF;
    std::memset(r.flashBiasText, 0, sizeof r.flashBiasText);
    const bool exif = s.word(0x8C00, 0) != 0 && pt::isNewerExifVersion(s.get(0x6700));
    if (pt::isMakerModel(r.modelName) && s.set(0x900) && s.f32(0x900) != -1.0f) {
        r.flashFired = exif && s.set(0x6600) ? s.word(0x6600, 0) & 1 : (s.f32(0x900) != 0.0f ? 1 : 0);
        if (r.flashFired == 1) {
            r.prop0FCode = s.word(0x3100, 0xFFFF);
            r.prop15Code = r.prop15Copy = s.word(0x3800, 0xFFFF);
            if (s.set(0x3B00))
                pt::copyField(r.flashBiasText, sizeof r.flashBiasText, pt::formatExposureSteps(s.f32(0x3B00)));
        }
    } else if (s.set(0x6600)) {
        r.flashFired = s.word(0x6600, 0) & 1;
    }
}

void movie(const Slots& s, HqvImageProp& r)
{
    r.hasMovieQuotient = 0;
    r.frameRateWhole = r.movieQuotientWhole = r.movieQuotientTenths = 0;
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
        const uint64_t scaled = m * rate.denominator;
        r.movieQuotientWhole = static_cast<uint16_t>(scaled / rate.numerator);
        r.movieQuotientTenths = static_cast<uint16_t>(
            pt::fractionDigits(scaled % rate.numerator, rate.numerator, &r.movieQuotientWhole, 100, 10));
    } else {
        r.movieQuotientWhole = static_cast<uint16_t>(m / q);
        r.movieQuotientTenths = static_cast<uint16_t>(m % q * 10 / q);
    }
}

uint16_t colourSpace(const Slots& s)
{
    if (s.set(0x8500))
        return s.word(0x8500, 0xFFFF);
    const uint16_t kind = s.word(0x20000001, 0);
    if (!s.set(0x7800) || !s.set(0x20000001) || kind == 0 || kind == 0x101)
        return 0xFFFF;
    const uint16_t space = s.word(0x7800, 0xFFFF);
    if (space == 1)
        return 1;
    const bool described = s.set(0x8800) && s.set(0x8900) && s.set(0x8A00) && s.set(0x8B00) &&
                           pt::isAdobeRgbOf(s.get(0x8800), s.get(0x8900), s.get(0x8A00), s.get(0x8B00));
    if (space == 0xFFFF && s.set(0x6700) && pt::isVersionAfter0220(s.get(0x6700)) && described)
        return 2;
    return 0xFFFF;
}

}  // namespace

int32_t makeImagePropFromSlots(HqvImageProp* record)
{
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
    if (s.set(0x1100))
        r.modeCode = 0x20;
    else if (s.set(0x30000001) && s.word(0x30000001, 0) != 0)
        r.modeCode = 0x30;
    else
        r.modeCode = s.word(0x2000, 0xFFFF);

    exposureTexts(s, r);
    std::memset(r.prop16Text, 0, sizeof r.prop16Text);
    if (s.set(0x3A00))
        pt::copyField(r.prop16Text, sizeof r.prop16Text, pt::formatExposureSteps(s.f32(0x3A00)));
    r.isoSpeed = s.word(0x2700, 0xFFFF);
    r.isoCode = s.set(0x2700) ? 0xFFFF : s.word(0x2500, 0xFFFF);
    focal(s, r);
    r.digitalZoomMode = s.word(0x2100, 0xFFFF);
    const bool zoom = s.set(0x4000) && s.set(0x4100);
    r.digitalZoomBase = zoom ? s.word(0x4000, 0) : 0;
    r.digitalZoomValue = zoom ? s.word(0x4100, 0) : 0;

    r.imageWidth = r.imageHeight = 0;
    if (s.set(0x20000004) && s.set(0x20000005)) {
        const bool movieNine = s.set(0x30000001) && s.word(0x30000001, 0) == 9;
        r.imageWidth = s.word(movieNine ? 0x30000004 : 0x20000004, 0);
        r.imageHeight = s.word(movieNine ? 0x30000005 : 0x20000005, 0);
    } else if (s.set(0x30000004) && s.set(0x30000005)) {
        r.imageWidth = s.word(0x30000004, 0);
        r.imageHeight = s.word(0x30000005, 0);
    }
    r.prop09Code = s.word(0x1E00, 0xFFFF);
    r.prop06Code = s.word(0x1600, 0xFFFF);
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
    r.prop12Code = 0xFFFF;
    r.prop12FromProp18 = 0;
    if (s.set(0x3500)) {
        const uint16_t v = s.word(0x3500, 0);
        r.prop12Code = v & 0xFF;
        r.prop12FromProp18 = (v >> 8) == 0 ? 1 : 0;
    }
    const int16_t settings = static_cast<int16_t>(s.word(0xA00, 0));
    r.prop02Code = s.set(0xA00) && settings != 0 && settings != -1 ? 16 : s.word(0xF00, 0xFFFF);
    flash(s, r);

    r.fileNumber = -1;
    r.fileInfoWord7 = r.fileInfoWord8 = 0xFFFF;
    if (s.set(2) && s.set(3)) {
        const uint16_t kind = s.word(0x20000001, 0);
        const bool stillKind = s.set(0x20000001) && (kind == 2 || kind == 3 || kind == 5 || kind == 6 ||
                                                     kind == 0x101 || kind == 0x102);
        if (stillKind || s.set(0x10000001) || s.set(0x30000001)) {
            r.fileInfoWord7 = s.word(2, 0xFFFF);
            r.fileInfoWord8 = s.word(3, 0xFFFF);
        }
    } else if (s.set(0x100)) {
        r.fileNumber = static_cast<int32_t>(s.u32(0x100));
    }
    movie(s, r);
    r.colourSpace = colourSpace(s);
    // No slot carries these; their missing values mean no value to the setter.
    r.prop145Code = 0xFFFF;
    r.prop143Flag = r.prop144Flag = 0;
    r.prop157Word1 = r.prop157Word2 = 0x7FFF;

    if (pt::isMakerModel(r.modelName) && (r.modeCode == 4 || r.modeCode == 0xFFFF))
        std::memset(r.exposureBiasText, 0, sizeof r.exposureBiasText);
    if (r.modeCode == 0x6B || r.modeCode == 0x6F || r.modeCode == 0x71 || r.modeCode == 0x72 || r.prop2BCode != 0xFFFF)
        r.prop0AWord4 = r.prop0AWord6 = r.prop0AWord5 = 0x7FFF;
    const uint32_t modelId = s.u32(0x7A00);
    if ((r.modeCode == 0x65 || r.modeCode == 4) && s.set(0x7A00) && static_cast<int32_t>(modelId) >= 0 &&
        modelId != 0x1100000 && modelId != 0x1140000 && modelId != 0x1668000)
        std::memset(r.flashBiasText, 0, sizeof r.flashBiasText);
    if (r.prop15Copy & 1)
        std::memset(r.flashBiasText, 0, sizeof r.flashBiasText);
    propertySlots().resetFlags();
    return 0;
}

}  // namespace pta
