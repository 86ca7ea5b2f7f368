/*
 * Fills the caller's image-property record from the picture's structures and its numbered
 * properties. makeImageProp checks its arguments, then writes the fields in stages, with helpers
 * for the shooting texts, focal lengths, movie figures, colour space and flags, which share one
 * PropertyBuffers object. The order matters: the model name and the missing-value markers must be
 * in place before shootingTexts runs, because it branches on the name and leaves fields alone when
 * it has no source. The overrides at the end come last because they read the finished mode and
 * flash fields.
 */
#include "paImagePropBuilder.h"

#include <cstring>

#include "paImageProp.h"
#include "ptFormatters.h"
#include "ptPropertyBuffers.h"

namespace pta {

namespace {

using pt::PropertyBuffers;
using pt::PropertyView;
using pt::Rational;

// Models whose exposure compensation means nothing in the modes that ignore it.
constexpr const char* kModelsWithoutBias[] = {"Orvan QV-R51", "Orvan QV-R52", "Orvan QV-R61", "Orvan QV-R62",
                                              "Orvan QV-R71"};

// The four codes form a ring, so this must be applied exactly once: a second pass would turn 0x70
// into 0x71. Later tests on modeCode see the new numbers.
uint16_t remapMode(uint16_t mode)
{
    switch (mode) {
    case 0x6F: return 0x70;
    case 0x70: return 0x71;
    case 0x71: return 0x72;
    case 0x72: return 0x6F;
    default: return mode;
    }
}

// Expects in.shooting to be non-null, modelName to be filled, the texts to be empty and the flash
// codes to be 0xFFFF. Pictures of other makers take their texts from the Exif properties alone;
// the maker's models mix these with the values in the shooting structure.
void shootingTexts(const pt::BuilderInput& in, const PropertyBuffers& p, int16_t k19, HqvImageProp& r)
{
    const qlBaseShootingProperties* s = in.shooting;
    const bool maker = pt::isMakerModel(r.modelName);
    const bool exif = p.word(140, 0) != 0 && pt::isNewerExifVersion(p.find(51));
    if (!maker) {
        pt::copyField(r.apertureText, sizeof r.apertureText, pt::formatExifAperture(p));
        pt::copyField(r.shutterText, sizeof r.shutterText, pt::formatExifShutter(p));
        pt::copyField(r.exposureBiasText, sizeof r.exposureBiasText, pt::formatSignedQuotient(p.find(49).rational(0)));
    } else {
        const PropertyView fNumber = p.find(46);
        const Rational f = fNumber.rational(0);
        if (fNumber.present() && f.denominator != 0)
            pt::formatField(r.apertureText, sizeof r.apertureText, "%.1f",
                            static_cast<double>(f.numerator) / f.denominator);
        // The quotient text written above stands only when the newer Exif data holds an f-number.
        // Otherwise the maker's aperture value replaces it, unless that value is -1, meaning none;
        // then old models lose the text and others keep what they have.
        if (!exif || !fNumber.present()) {
            if (s->apertureValue == -1.0f) {
                if (pt::isOldModel(r.modelName, true))
                    r.apertureText[0] = '\0';
            } else {
                pt::copyField(r.apertureText, sizeof r.apertureText,
                              pt::formatMakerAperture(s, in.view, in.fullView, p));
            }
        }
        const PropertyView tenths = p.find(17);
        // 100 marks an unknown shutter speed and wins even when property 17 is present.
        if (s->shutterSpeedValue == 100.0f) {
            r.shutterText[0] = '\0';
        } else if (tenths.present()) {
            // Property 17 counts in tenths: 25 gives the text for 2 followed by ".5", while 30
            // gives the text for 3 with nothing added.
            const uint16_t t = tenths.word(0);
            std::string text = pt::formatTenths(t / 10);
            if (t % 10 != 0)
                text += "." + std::to_string(t % 10);
            pt::copyField(r.shutterText, sizeof r.shutterText, text);
        } else {
            pt::copyField(r.shutterText, sizeof r.shutterText,
                          pt::formatShutterFromApex(s->shutterSpeedValue, pt::firstLineShutterTable()));
        }
        bool listed = false;
        for (const char* name : kModelsWithoutBias)
            listed = listed || std::strcmp(r.modelName, name) == 0;
        // k19 is -1 when property 19 is absent. For a listed model in these modes the bias text
        // stays empty, as the caller left it.
        if (!((k19 == 4 || k19 == -1) && listed)) {
            // A whole part of 100 is the marker for no exposure compensation value.
            if (!pt::wholePartIs(s->exposureBias, 100))
                pt::copyField(r.exposureBiasText, sizeof r.exposureBiasText, pt::formatExposureSteps(s->exposureBias));
            else
                r.exposureBiasText[0] = '\0';
        }
    }
    // The source marks a missing mode with 0xFF, the record with 0xFFFF.
    r.settingsMode = s->settingsMode == 0xFF ? 0xFFFF : s->settingsMode;

    const uint16_t k15 = p.word(15, 0xFFFF), k21 = p.word(21, 0xFFFF);
    const PropertyView k50 = p.find(50);
    // Bit 0 of property 50 decides for other makers, for an unknown output of -1 and for newer
    // Exif data. Only when the maker's model lacks that data does a non-zero flash output count as
    // fired. With no source at all, flashFired stays 0xFFFF.
    if (!maker || s->flashOutput == -1.0f) {
        if (k50.present())
            r.shot.flashFired = k50.word(0) & 1;
    } else if (exif && k50.present()) {
        r.shot.flashFired = k50.word(0) & 1;
    } else {
        r.shot.flashFired = s->flashOutput != 0.0f ? 1 : 0;
    }
    // Without a fired flash these codes keep 0xFFFF and the bias text stays empty, so the record
    // never carries flash settings for a picture taken without one.
    if (r.shot.flashFired == 1) {
        r.shot.prop0FCode = k15;
        r.shot.prop15Code = r.prop15Copy = k21;
        const PropertyView bias = p.find(23);
        if (bias.present())
            pt::copyField(r.shot.flashBiasText, sizeof r.shot.flashBiasText, pt::formatExposureSteps(bias.f32At(0)));
    }
    // A settings word other than 0 and -1 forces code 16 and takes precedence over property 2.
    if (s->settingsWord != 0 && s->settingsWord != -1)
        r.prop02Code = 16;
    else if (p.has(2))
        r.prop02Code = p.word(2, 0xFFFF);
}

// Each pair starts at 0xFFFF, so a length without a usable source remains marked as missing.
void focal(const PropertyBuffers& p, HqvImageProp& r)
{
    const PropertyView range = p.find(357);
    const PropertyView ends = p.find(20);
    r.shot.focalLongWhole = r.shot.focalLongTenths = r.shot.focalShortWhole = r.shot.focalShortTenths = 0xFFFF;
    // Property 357 holds two fractions, the short end first. Both denominators must be non-zero,
    // or the whole range falls back to property 20, where words 0 and 1 are the long and short
    // ends over the shared divisor in word 2.
    if (range.present() && range.u32(1) != 0 && range.u32(3) != 0) {
        pt::splitFocal(range.u32(2), range.u32(3), &r.shot.focalLongWhole, &r.shot.focalLongTenths);
        pt::splitFocal(range.u32(0), range.u32(1), &r.shot.focalShortWhole, &r.shot.focalShortTenths);
    } else if (ends.present() && ends.word(2) != 0) {
        pt::splitFocal(ends.word(0), ends.word(2), &r.shot.focalLongWhole, &r.shot.focalLongTenths);
        pt::splitFocal(ends.word(1), ends.word(2), &r.shot.focalShortWhole, &r.shot.focalShortTenths);
    }
    // As in the second line, the focal length does not wait for a lens range: other makers'
    // cameras report only the focal length.
    r.shot.focalLengthWhole = r.shot.focalLengthTenths = 0xFFFF;
    const Rational f = p.find(8).rational(0);
    const PropertyView words = p.find(4);
    if (p.has(8) && f.denominator != 0) {
        pt::splitFocal(f.numerator, f.denominator, &r.shot.focalLengthWhole, &r.shot.focalLengthTenths);
    } else if (words.present()) {
        // The upper half of the value counts in 1/32 steps and is rounded to tenths: 200 gives 200
        // * 100 / 32 = 625, then (625 + 5) / 10 = 63, stored as 6 and 3.
        const uint32_t h = words.u32(0) >> 16;
        const uint32_t t = (h * 100 / 32 + 5) / 10;
        r.shot.focalLengthWhole = static_cast<uint16_t>(t / 10);
        r.shot.focalLengthTenths = static_cast<uint16_t>(t % 10);
    }
}

// Works out the frame rate and the count divided by that rate. frameRateFraction is written only
// when hasMovieQuotient becomes 1, so readers must test that field first.
void movie(const pt::BuilderInput& in, const PropertyBuffers& p, HqvImageProp& r)
{
    r.hasMovieQuotient = 0;
    r.movieQuotientWhole = r.movieQuotientTenths = r.frameRateWhole = 0;
    r.prop145Code = 0xFFFF;
    if (in.movie == nullptr)
        return;
    // The cut to 16 bits comes before the zero test below, since f itself is the divisor later on.
    const uint16_t f = static_cast<uint16_t>(in.movie->movieInfo1);
    if (in.movie->view.imageKind != 0 && f != 0) {
        r.hasMovieQuotient = 1;
        const Rational rate = p.find(152).rational(0);
        const bool hasRate = p.has(152) && rate.denominator != 0;
        if (hasRate) {
            const uint64_t n = rate.numerator, d = rate.denominator;
            r.frameRateWhole = static_cast<uint16_t>(n / d);
            // Adding 0.5 makes the test cover rates from 23.5 up to, but not including, 24.5.
            // 24000/1001 is about 23.976 and takes the finer scale; 30000/1001 is about 29.97 and
            // takes the coarser one.
            const double nearest = static_cast<double>(n) / d + 0.5;
            if (nearest >= 24.0 && nearest < 25.0)
                r.frameRateFraction = pt::fractionDigits(n % d, d, &r.frameRateWhole, 1000, 100);
            else
                r.frameRateFraction = pt::fractionDigits(n % d, d, &r.frameRateWhole, 100, 10);
        } else {
            r.frameRateWhole = f;
            r.frameRateFraction = -1;
        }
        const PropertyView count = p.find(143);
        const uint64_t m = count.present() ? count.u32(0) : static_cast<uint16_t>(in.movie->movieInfo2);
        // Without a usable rate the plain number f divides the count: 100 over 30 gives 3, and the
        // remainder 10 * 10 / 30 gives 3 tenths, cut off rather than rounded. A zero numerator
        // must also come here because the other branch divides by it.
        if (r.frameRateFraction == -1 || !hasRate || rate.numerator == 0) {
            r.movieQuotientWhole = static_cast<uint16_t>(m / f);
            r.movieQuotientTenths = static_cast<uint16_t>(m % f * 10 / f);
        } else {
            // Dividing by a fraction is multiplying by its inverse: a count of 300 at 30000/1001
            // becomes 300300 / 30000, so 10 with a remainder of 300. The 64-bit type of m keeps
            // the product from overflowing 32 bits.
            const uint64_t scaled = m * rate.denominator;
            r.movieQuotientWhole = static_cast<uint16_t>(scaled / rate.numerator);
            r.movieQuotientTenths = static_cast<uint16_t>(
                pt::fractionDigits(scaled % rate.numerator, rate.numerator, &r.movieQuotientWhole, 100, 10));
        }
    }
    if (p.has(325))
        r.prop145Code = p.word(325, 0xFFFF);
}

// Property 133 wins outright. After it, only a full view whose kind is neither 0 nor 1 is
// examined, and the result is 1, 2 for Adobe RGB, or 0xFFFF when nothing is certain.
uint16_t colourSpace(const pt::BuilderInput& in, const PropertyBuffers& p)
{
    if (p.has(133))
        return p.word(133, 0xFFFF);
    if (in.fullView == nullptr || in.fullView->view.imageKind == 0 || in.fullView->view.imageKind == 1)
        return 0xFFFF;
    const PropertyView space = p.find(57);
    if (!space.present())
        return 0xFFFF;
    if (space.word(0) == 1)
        return 1;
    const PropertyView version = p.find(51);
    if (space.word(0) == 0xFFFF && version.present()) {
        // The property stores four characters without a terminator; the fifth, zeroed byte
        // supplies it for strcmp.
        char text[5] = {};
        for (uint32_t i = 0; i < 4; ++i)
            text[i] = static_cast<char>(version.byte(i));
        // For these three versions an uncalibrated space stays 0xFFFF, even when the description
        // says Adobe RGB.
        const bool listed =
            std::strcmp(text, "0200") == 0 || std::strcmp(text, "0210") == 0 || std::strcmp(text, "0220") == 0;
        if (!listed && pt::isAdobeRgbDescription(p))
            return 2;
    }
    return 0xFFFF;
}

// The sources are read in order of precedence. A later property can raise a flag that is still 0
// but never clears one already set.
void flags(const PropertyBuffers& p, HqvImageProp& r)
{
    const PropertyView k264 = p.find(264);
    r.prop108Word2 = k264.present() && k264.word(0) > 5 ? k264.word(2) : 0xFFFF;
    const PropertyView k323 = p.find(323);
    r.prop143Flag = k323.length() >= 4 ? k323.byte(3) : 0;
    r.prop144Flag = 0;
    const PropertyView k324 = p.find(324);
    // Seven bytes are enough to cover word 2, which carries both flags in bits 15 and 12.
    if (k324.length() >= 7) {
        const uint16_t w = k324.word(2);
        if (r.prop143Flag == 0)
            r.prop143Flag = (w & 0x8000) != 0;
        r.prop144Flag = (w & 0x1000) != 0;
    }
    const PropertyView k329 = p.find(329);
    if (k329.present()) {
        const uint32_t n = k329.word(0);
        // Word 0 is the size the property states for itself. Both it and the real length must
        // reach past the word being read, so a short or older layout is skipped; 0xFFFF in the
        // word means not set.
        if (n > 7 && k329.length() > 7 && r.prop143Flag == 0 && k329.word(3) != 0xFFFF)
            r.prop143Flag = k329.word(3) & 1;
        if (n > 9 && k329.length() > 9 && r.prop144Flag == 0 && k329.word(4) != 0xFFFF)
            r.prop144Flag = (k329.word(4) & 0x8) != 0;
    }
    r.prop157Word1 = r.prop157Word2 = 0x7FFF;
    const PropertyView k343 = p.find(343);
    // Bytes 2 to 5 hold the two shifts. If they are not covered, both stay 0x7FFF and the setter
    // shows no shift.
    if (k343.word(0) > 5 && k343.length() > 5) {
        r.prop157Word1 = k343.sword(1);
        r.prop157Word2 = k343.sword(2);
    }
}

}  // namespace

// Returns -1 before touching the record when the picture or record is null or the size is under
// 1476. A larger size is accepted and stored as given, and reserved bytes keep whatever the caller
// had there.
int32_t makeImageProp(const pt::BuilderInput& in, void* record, uint32_t size)
{
    if (in.picture == nullptr || record == nullptr || size < kImagePropSize)
        return -1;
    qllStream* const order[] = {in.stream[2], in.stream[3], in.stream[0], in.stream[1]};
    const PropertyBuffers p(order, 4);
    HqvImageProp& r = *static_cast<HqvImageProp*>(record);
    r.recordSize = size;

    std::memset(r.fileInfoText1, 0, sizeof r.fileInfoText1);
    const char* text = in.file.text[1] != nullptr ? in.file.text[1] : in.file.text[2];
    if (text != nullptr)
        pt::copyField(r.fileInfoText1, sizeof r.fileInfoText1, text);
    pt::chooseModelName(in, r.modelName, sizeof r.modelName);

    if (in.fullView != nullptr && in.fullView->view.imageKind == 2) {
        uint32_t time = 0;
        if (pt::fileTimeToShootingTime(in.file.time[0], in.file.time[1], &time))
            r.shootingTime = static_cast<int32_t>(time);
    } else {
        r.shootingTime = in.picture->shootingTime;
    }

    const PropertyView k10 = p.find(10);
    uint16_t c = 0xFFFF;
    // 18 bytes are nine words, the last of them word 8. A shorter property is ignored as a whole,
    // and c stays 0xFFFF so the mode cannot be taken from it.
    if (k10.length() >= 18) {
        r.shot.digitalZoomMode = k10.word(3);
        r.prop0AWord4 = k10.word(4);
        r.prop0AWord5 = k10.word(5);
        r.prop0AWord6 = k10.word(6);
        r.isoCode = k10.word(7);
        r.prop0AWord8 = k10.word(8);
        c = k10.word(2);
    } else {
        r.shot.digitalZoomMode = r.prop0AWord8 = r.isoCode = 0xFFFF;
        r.prop0AWord4 = r.prop0AWord5 = r.prop0AWord6 = 0x7FFF;
    }
    const int16_t k19 = p.has(19) ? static_cast<int16_t>(p.word(19, 0xFFFF)) : -1;
    // Property 3 comes first, then a movie, then the two mode sources. With k19 at 0 or -1, c is
    // moved up by 100, so 5 becomes 105 (0x69); any other k19 is used as it is. With neither
    // source the mode is 0xFFFF.
    uint16_t mode;
    if (p.has(3))
        mode = 0x20;
    else if (in.movie != nullptr && in.movie->view.imageKind != 0)
        mode = 0x30;
    else if (c == 0xFFFF)
        mode = static_cast<uint16_t>(k19);
    else if (k19 == -1 || k19 == 0)
        mode = static_cast<uint16_t>(c + 100);
    else
        mode = static_cast<uint16_t>(k19);
    r.modeCode = remapMode(mode);

    r.isoSpeed = p.word(12, 0xFFFF);
    // Must come before shootingTexts, which is skipped without shooting data and may leave these
    // untouched.
    r.shutterText[0] = r.apertureText[0] = r.exposureBiasText[0] = r.shot.flashBiasText[0] = '\0';
    r.shot.flashFired = r.shot.prop0FCode = r.shot.prop15Code = r.prop15Copy = r.prop02Code = 0xFFFF;
    if (in.shooting != nullptr)
        shootingTexts(in, p, k19, r);
    focal(p, r);

    pt::imageSizeOf(in, &r.shot.imageWidth, &r.shot.imageHeight);
    r.shot.prop09Code = p.word(9, 0xFFFF);
    r.shot.prop06Code = p.word(6, 0xFFFF);
    r.prop10Code = p.word(16, 0xFFFF);
    std::memset(r.prop16Text, 0, sizeof r.prop16Text);
    const PropertyView k22 = p.find(22);
    if (k22.present())
        pt::copyField(r.prop16Text, sizeof r.prop16Text, pt::formatExposureSteps(k22.f32At(2)));

    r.fileSize = pt::fileSizeOf(in);
    r.fileNumber = -1;
    r.fileInfoWord7 = r.fileInfoWord8 = 0xFFFF;
    // A number found as two words leaves fileNumber at -1, which tells the setter to print the
    // word pair instead.
    if (pt::fileNumberFromWords(in)) {
        r.fileInfoWord7 = static_cast<uint16_t>(in.file.word7);
        r.fileInfoWord8 = static_cast<uint16_t>(in.file.word8);
    } else if (in.fullView != nullptr) {
        r.fileNumber = static_cast<int32_t>(in.picture->fileNumber);
    }

    pt::copyOwnerName(in, r.modelName, r.ownerName, sizeof r.ownerName);

    const PropertyView k24 = p.find(24);
    if (k24.present()) {
        r.prop18Word3 = k24.word(3);
        r.prop12Code = k24.word(1);
        r.shot.digitalZoomBase = k24.word(5);
        r.shot.digitalZoomValue = k24.word(6);
    } else {
        r.prop18Word3 = r.prop12Code = 0xFFFF;
        r.shot.digitalZoomBase = r.shot.digitalZoomValue = 0;
    }
    // Records which property supplied prop12Code, because the setter adds 100 to codes from
    // property 24 to keep the two numberings apart.
    r.prop12FromProp18 = 1;
    if (r.prop12Code == 0xFFFF) {
        r.prop12FromProp18 = 0;
        r.prop12Code = p.word(18, 0xFFFF);
    }
    movie(in, p, r);
    r.prop19Code = p.word(25, 0xFFFF);
    r.prop2BCode = p.word(43, 0xFFFF);
    r.colourSpace = colourSpace(in, p);
    r.prop8DCode = p.word(141, 0xFFFF);
    flags(p, r);

    // These are codes after remapMode: 0x6F, 0x71 and 0x72 were 0x72, 0x70 and 0x71 before it. An
    // original 0x6F is now 0x70 and keeps its picture settings.
    if (r.modeCode == 0x6B || r.modeCode == 0x6F || r.modeCode == 0x71 || r.modeCode == 0x72 || r.prop2BCode != 0xFFFF)
        r.prop0AWord4 = r.prop0AWord6 = r.prop0AWord5 = 0x7FFF;
    const PropertyView k58 = p.find(58);
    const uint32_t modelId = k58.u32(0);
    // The signed comparison requires the top bit of the model number to be clear.
    if ((r.modeCode == 0x65 || r.modeCode == 4) && k58.present() && static_cast<int32_t>(modelId) >= 0 &&
        modelId != 0x1100000 && modelId != 0x1140000 && modelId != 0x1668000)
        r.shot.flashBiasText[0] = '\0';
    // A flash that did not fire leaves 0xFFFF here, which also has bit 0 set, but its bias text is
    // empty already.
    if (r.prop15Copy & 1)
        r.shot.flashBiasText[0] = '\0';
    return 0;
}

}  // namespace pta
