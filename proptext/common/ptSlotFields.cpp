/*
 * Turns raw input slots into the record fields that both libraries' slot builders fill alike. The
 * functions read through a SlotReader and keep no state between calls; what one of them needs from
 * another rule, such as the Exif version test in slotFlash, comes in as an argument. A missing or
 * unusable number mostly comes out as 0xFFFF, but image sizes use 0 and texts stay empty.
 */
#include "ptSlotFields.h"

#include "ptBuilderInput.h"
#include "ptFormatters.h"

namespace pt {

uint16_t slotModeCode(const SlotReader& s)
{
    if (s.set(0x1100))
        return 0x20;
    // A slot that is set but holds 0 is no movie kind and falls through to slot 0x2000.
    if (s.set(0x30000001) && s.word(0x30000001, 0) != 0)
        return 0x30;
    return s.word(0x2000, 0xFFFF);
}

bool slotNewerExif(const SlotReader& s)
{
    return s.word(0x8C00, 0) != 0 && isNewerExifVersion(s.get(0x6700));
}

bool slotFocal(const SlotReader& s, uint16_t longEnd[2], uint16_t shortEnd[2], uint16_t focal[2])
{
    // Set first, so that the early return below leaves no output unwritten.
    longEnd[0] = longEnd[1] = shortEnd[0] = shortEnd[1] = focal[0] = focal[1] = 0xFFFF;
    const Rational a = s.rational(0x3600), b = s.rational(0x3700);
    // One bad end drops the whole answer: the focal length stays 0xFFFF too, even when slot 0x1A00
    // is good.
    if (!s.set(0x3600) || !s.set(0x3700) || a.denominator == 0 || b.denominator == 0)
        return false;
    splitFocal(a.numerator, a.denominator, &longEnd[0], &longEnd[1]);
    splitFocal(b.numerator, b.denominator, &shortEnd[0], &shortEnd[1]);
    const Rational f = s.rational(0x1A00);
    if (s.set(0x1A00) && f.denominator != 0) {
        splitFocal(f.numerator, f.denominator, &focal[0], &focal[1]);
    } else if (s.set(0x1300)) {
        // Hundredths first, then rounded to tenths so that a carry reaches the whole part: 191
        // gives 596, then 601 / 10 = 60, which is 6.0 mm.
        const uint32_t t = (s.word(0x1300, 0) * 100u / 32 + 5) / 10;
        focal[0] = static_cast<uint16_t>(t / 10);
        focal[1] = static_cast<uint16_t>(t % 10);
    }
    return true;
}

void slotImageSize(const SlotReader& s, uint16_t* width, uint16_t* height)
{
    *width = *height = 0;
    uint32_t w = 0, h = 0;
    if (s.set(0x20000004) && s.set(0x20000005)) {
        // Movie kind 9 takes its size from the 0x3000000x pair although the other pair is the one
        // tested; an unset slot of that pair then reads as 0.
        const bool movieNine = s.set(0x30000001) && s.word(0x30000001, 0) == 9;
        w = movieNine ? 0x30000004 : 0x20000004;
        h = movieNine ? 0x30000005 : 0x20000005;
    } else if (s.set(0x30000004) && s.set(0x30000005)) {
        w = 0x30000004;
        h = 0x30000005;
    }
    // w doubles as the marker that a pair of slots was chosen, since 0 is neither pair's id.
    if (w != 0) {
        *width = s.word(w, 0);
        *height = s.word(h, 0);
    }
}

void slotFileNumber(const SlotReader& s, uint32_t* fileNumber, uint16_t* word7, uint16_t* word8)
{
    *fileNumber = 0xFFFFFFFF;
    *word7 = *word8 = 0xFFFF;
    // Once slots 2 and 3 are both set, slot 0x100 is not looked at: an image kind that does not
    // number by them leaves all three outputs missing.
    if (s.set(2) && s.set(3)) {
        const uint16_t kind = s.word(0x20000001, 0);
        const bool stillKind = s.set(0x20000001) && (kind == 2 || kind == 3 || kind == 5 || kind == 6 ||
                                                     kind == 0x101 || kind == 0x102);
        if (stillKind || s.set(0x10000001) || s.set(0x30000001)) {
            *word7 = s.word(2, 0xFFFF);
            *word8 = s.word(3, 0xFFFF);
        }
    } else if (s.set(0x100)) {
        *fileNumber = s.u32(0x100);
    }
}

SlotFlash slotFlash(const SlotReader& s, bool maker, bool newerExif)
{
    SlotFlash flash;
    // -1 stands for no known output, so a slot that holds -1 counts as unset.
    const float output = s.set(0x900) ? s.f32(0x900) : -1.0f;
    const uint16_t p = s.word(0x6600, 0xFFFF);
    if (maker && output != -1.0f) {
        // With a newer Exif version bit 0 of slot 0x6600 outranks the output: 0x18 with an output
        // of 3.0 means not fired, but under an older version the same output means fired.
        flash.fired = newerExif && p != 0xFFFF ? p & 1 : (output != 0.0f ? 1 : 0);
        if (flash.fired == 1) {
            flash.code0F = s.word(0x3100, 0xFFFF);
            flash.code15 = s.word(0x3800, 0xFFFF);
            if (s.set(0x3B00))
                flash.bias = formatExposureSteps(s.f32(0x3B00));
        }
    } else if (p != 0xFFFF) {
        flash.fired = p & 1;
    }
    return flash;
}

SlotExposure slotExifExposure(const SlotReader& s, bool padded)
{
    SlotExposure t;
    t.aperture = formatExifApertureOf(s.rational(0x6200), s.rational(0x6400));
    t.shutter = padded ? formatExifShutterPaddedOf(s.rational(0x6100), s.rational(0x6300), false)
                       : formatExifShutterOf(s.rational(0x6100), s.rational(0x6300));
    t.bias = formatSignedQuotient(s.rational(0x6500));
    return t;
}

SlotProp12 slotProp12(const SlotReader& s)
{
    SlotProp12 p;
    if (s.set(0x3500)) {
        const uint16_t v = s.word(0x3500, 0);
        // 0x0005 gives code 5 and flag 1, 0x0105 gives code 5 and flag 0. Without the slot the
        // flag is 0 as well, so only the code 0xFFFF tells that case apart.
        p.code = v & 0xFF;
        p.highByteZero = (v >> 8) == 0 ? 1 : 0;
    }
    return p;
}

uint16_t slotProp02Code(const SlotReader& s)
{
    // Read as signed so that a stored 0xFFFF compares equal to -1.
    const int16_t settings = static_cast<int16_t>(s.word(0xA00, 0));
    return s.set(0xA00) && settings != 0 && settings != -1 ? 16 : s.word(0xF00, 0xFFFF);
}

uint16_t slotColourSpace(const SlotReader& s, bool kind15IsAdobe)
{
    // This slot is passed on as it stands and outranks every test below.
    if (s.set(0x8500))
        return s.word(0x8500, 0xFFFF);
    const uint16_t kind = s.word(0x20000001, 0);
    if (!s.set(0x7800) || !s.set(0x20000001) || kind == 0 || kind == 0x101)
        return 0xFFFF;
    const uint16_t space = s.word(0x7800, 0xFFFF);
    if (space == 1)
        return 1;
    // Only a stored 0xFFFF goes on to the Adobe RGB tests; a stored 2, for example, still ends as
    // unknown.
    if (space != 0xFFFF)
        return 0xFFFF;
    const bool described = s.set(0x8800) && s.set(0x8900) && s.set(0x8A00) && s.set(0x8B00) &&
                           isAdobeRgbOf(s.get(0x8800), s.get(0x8900), s.get(0x8A00), s.get(0x8B00));
    if ((isVersionAfter0220(s.get(0x6700)) && described) || (kind15IsAdobe && kind == 15))
        return 2;
    return 0xFFFF;
}

}  // namespace pt
