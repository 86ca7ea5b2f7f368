// Fields that both libraries' older builders take from their input slots by the same rules.
#pragma once

#include <stdint.h>

#include <string>

#include "ptFormatters.h"
#include "ptInputSlots.h"

namespace pt {

// 0x20 for a slot 0x1100, 0x30 for a movie kind, else the camera's mode code (0xFFFF unset).
uint16_t slotModeCode(const SlotReader& s);
// The Exif version test: a non-zero slot 0x8C00 and a version after "0210" in slot 0x6700.
bool slotNewerExif(const SlotReader& s);

// The focal range (whole and tenths of each end) and the focal length from slot 0x1A00, else
// slot 0x1300 in 1/32 mm. False, and everything 0xFFFF, without a usable range.
bool slotFocal(const SlotReader& s, uint16_t longEnd[2], uint16_t shortEnd[2], uint16_t focal[2]);
void slotImageSize(const SlotReader& s, uint16_t* width, uint16_t* height);
// The file number, or the two file-information words for the kinds that number by them.
void slotFileNumber(const SlotReader& s, uint32_t* fileNumber, uint16_t* word7, uint16_t* word8);

struct SlotFlash {
    uint16_t fired = 0xFFFF;
    uint16_t code0F = 0xFFFF;
    uint16_t code15 = 0xFFFF;
    std::string bias;
};
SlotFlash slotFlash(const SlotReader& s, bool maker, bool newerExif);

// The focal and flash fields of either library's image-property record: the layouts differ,
// the field names and the rules that fill them do not.
template <class Record>
void putSlotFocal(const SlotReader& s, Record& r)
{
    uint16_t longEnd[2], shortEnd[2], focal[2];
    slotFocal(s, longEnd, shortEnd, focal);
    r.shot.focalLongWhole = longEnd[0], r.shot.focalLongTenths = longEnd[1];
    r.shot.focalShortWhole = shortEnd[0], r.shot.focalShortTenths = shortEnd[1];
    r.shot.focalLengthWhole = focal[0], r.shot.focalLengthTenths = focal[1];
}
template <class Record>
void putSlotFlash(const SlotFlash& flash, Record& r)
{
    r.shot.flashFired = flash.fired;
    r.shot.prop0FCode = flash.code0F;
    r.shot.prop15Code = r.prop15Copy = flash.code15;
    copyField(r.shot.flashBiasText, sizeof r.shot.flashBiasText, flash.bias);
}

// Exposure texts of another maker's camera from the Exif rationals of the slots: aperture from
// the f-number (else the APEX value), shutter from the exposure time (else the APEX value; padded
// for the simple summary) and "%g" of the signed exposure bias.
struct SlotExposure {
    std::string aperture, shutter, bias;
};
SlotExposure slotExifExposure(const SlotReader& s, bool padded);

// Property 0x12 from slot 0x3500: its low byte as the code (0xFFFF without the slot) and 1 when
// its high byte is 0.
struct SlotProp12 {
    uint16_t code = 0xFFFF;
    uint32_t highByteZero = 0;
};
SlotProp12 slotProp12(const SlotReader& s);
// 16 when slot 0xA00 holds settings other than 0 and -1, else slot 0xF00 (0xFFFF unset).
uint16_t slotProp02Code(const SlotReader& s);

// 1 sRGB, 2 Adobe RGB, 0xFFFF unknown; the second line also takes image kind 15 for Adobe RGB.
uint16_t slotColourSpace(const SlotReader& s, bool kind15IsAdobe);

}  // namespace pt
