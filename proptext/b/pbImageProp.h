// The second line's image-property record: one fixed block of 3132 bytes that the builder fills
// from the parse records and property streams and the setter turns into texts. The caller
// allocates it, so its byte layout is fixed exactly.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "pbImagePropHead.h"

#include "ptShotFields.h"

namespace ptb {

#pragma pack(push, 1)
// One-byte packing keeps fields at offsets that natural alignment would not allow: prop10EWord
// sits at 0x5FE, which is not a multiple of four, and would otherwise move along with everything
// behind it. The gap members, named by their hexadecimal offset, fill the remaining holes;
// prop18Word3 ends at 0x4DA and gap4DA carries on to hasMovieQuotient at 0x4DC. Adding, resizing
// or reordering a field shifts all later ones.
struct HqvImageProp {
    uint32_t recordSize;
    ImagePropHead head;
    // 0xFFFF means no value. The field is 32 bits wide because property 0x159 can supply a full
    // 32-bit number.
    uint32_t isoValue;
    pt::ShotFields shot;
    // Inverted flag: 1 when property 0x12 is absent, in which case prop12Code may still come from
    // word 1 of property 0x18.
    uint32_t prop12Absent;
    uint16_t prop12Code;
    uint16_t prop10Code;
    uint16_t prop0AWord4;
    // Word 6 is stored ahead of word 5, so the three words cannot be copied as one run.
    uint16_t prop0AWord6;
    uint16_t prop0AWord5;
    uint16_t prop22Word1;
    uint16_t prop22Word2;
    uint16_t prop22Word3;
    uint16_t prop20Word14;
    uint16_t prop20Word15;
    uint32_t fileSize;
    // The builder fills either this number or the two words that follow, and leaves all bits set
    // in whichever it does not use.
    uint32_t fileNumber;
    uint16_t fileInfoWord7;
    uint16_t fileInfoWord8;
    // Entry 0 is a marker: 0 once one of the entries 1 to 15 holds a listed word, 0xFFFF while the
    // list is empty.
    uint16_t prop0DList[16];
    uint16_t prop1DWords[21];
    uint16_t prop02Code;
    char ownerName[64];
    uint32_t hasProp0E;
    uint32_t prop0EValue;
    uint16_t prop18Word3;
    uint8_t gap4DA[2];
    uint32_t hasMovieQuotient;
    uint16_t movieQuotientWhole;
    uint16_t movieQuotientTenths;
    uint16_t movieRateFlag;
    uint8_t gap4E6[2];
    // The rate by which the movie quotient was divided, or 0.0 when none was usable.
    double movieDivisor;
    uint16_t prop15Copy;
    uint16_t settingsMode;
    uint16_t prop19Code;
    uint16_t prop84Code;
    char prop20TextA[32];
    char prop20TextB[32];
    uint16_t prop22Word10;
    uint16_t prop20Word8;
    uint16_t prop2BCode;
    uint16_t prop2CCode;
    uint32_t prop3CValue;
    uint16_t colourSpace;
    uint16_t customFunctions[64];
    uint16_t prop8DCode;
    uint16_t prop22Word12;
    uint16_t prop22Word13;
    uint16_t prop22Word11;
    uint16_t prop45First;
    uint16_t prop45Second;
    uint16_t prop45Third;
    uint32_t modelId;
    char prop10FText[32];
    uint32_t prop10DWord;
    uint16_t prop10DHalf;
    uint32_t prop10EWord;
    uint16_t prop10EHalf;
    char lensName[64];
    char prop141Text[16];
    char gpsLatitudeText[32];
    char gpsLongitudeText[32];
    char gpsAltitudeText[32];
    uint8_t gap6B4[32];
    char gpsTimeText[32];
    char gpsMapDatumText[512];
    char gpsDateText[32];
    char gpsStatusText[32];
    uint8_t prop148Entry201;
    uint8_t prop148Entry202;
    uint8_t prop148Entry203;
    char prop153Text[128];
    char prop150Text[256];
    char prop151Text[256];
    // Three states: 0 or 1 from property 0x18, and 0xFF when that property is absent.
    uint8_t prop18Flag;
    uint8_t prop0AWord7Is15;
    uint8_t prop154Word8;
    uint8_t prop154Word9;
    uint8_t prop155Flag;
    uint8_t prop152Flag;
    uint8_t prop154Flag;
    uint8_t prop148Entry204;
    char iccProfileName[64];
    char prop148Entry110Text[16];
    char prop148Entry111Text[16];
    uint8_t prop158Code;
    uint8_t prop15FBytes[4];
    uint8_t prop161Byte1;
    // Byte 3 comes before byte 2 in memory.
    uint8_t prop161Byte3;
    uint8_t prop161Byte2;
    uint8_t gapC27;
    uint32_t prop161Word4;
    uint8_t prop162Byte;
    uint8_t gapC2D[3];
    uint32_t prop163Group;
    // Carries the group number above the low byte, so group 2 with entry value 3 reads 0x203;
    // 0xFFFF means no entry.
    uint32_t prop163Value;
    uint8_t prop164Byte;
    uint8_t prop13Movie;
    uint8_t gapC3A[2];
};
#pragma pack(pop)

constexpr uint32_t kImagePropSize = 3132;

// These checks stop the build as soon as a change to this struct, or to the head and shot blocks
// nested in it, moves a checked field.
static_assert(sizeof(HqvImageProp) == kImagePropSize);
static_assert(offsetof(HqvImageProp, head.fileInfoText0) == 0x108);
static_assert(offsetof(HqvImageProp, head.modelName) == 0x310);
static_assert(offsetof(HqvImageProp, head.shutterText) == 0x356);
static_assert(offsetof(HqvImageProp, head.isoFromProp0A) == 0x3D8);
static_assert(offsetof(HqvImageProp, shot.focalLongWhole) == 0x3E0);
static_assert(offsetof(HqvImageProp, shot.flashBiasText) == 0x3FA);
static_assert(offsetof(HqvImageProp, prop12Absent) == 0x420);
static_assert(offsetof(HqvImageProp, fileSize) == 0x438);
static_assert(offsetof(HqvImageProp, prop0DList) == 0x444);
static_assert(offsetof(HqvImageProp, prop1DWords) == 0x464);
static_assert(offsetof(HqvImageProp, prop02Code) == 0x48E);
static_assert(offsetof(HqvImageProp, ownerName) == 0x490);
static_assert(offsetof(HqvImageProp, prop18Word3) == 0x4D8);
static_assert(offsetof(HqvImageProp, hasMovieQuotient) == 0x4DC);
static_assert(offsetof(HqvImageProp, movieDivisor) == 0x4E8);
static_assert(offsetof(HqvImageProp, prop20TextA) == 0x4F8);
static_assert(offsetof(HqvImageProp, prop22Word10) == 0x538);
static_assert(offsetof(HqvImageProp, colourSpace) == 0x544);
static_assert(offsetof(HqvImageProp, prop8DCode) == 0x5C6);
static_assert(offsetof(HqvImageProp, modelId) == 0x5D4);
static_assert(offsetof(HqvImageProp, prop10DWord) == 0x5F8);
static_assert(offsetof(HqvImageProp, prop10EWord) == 0x5FE);
static_assert(offsetof(HqvImageProp, lensName) == 0x604);
static_assert(offsetof(HqvImageProp, gpsLatitudeText) == 0x654);
static_assert(offsetof(HqvImageProp, gpsTimeText) == 0x6D4);
static_assert(offsetof(HqvImageProp, gpsMapDatumText) == 0x6F4);
static_assert(offsetof(HqvImageProp, gpsStatusText) == 0x914);
static_assert(offsetof(HqvImageProp, prop153Text) == 0x937);
static_assert(offsetof(HqvImageProp, prop151Text) == 0xAB7);
static_assert(offsetof(HqvImageProp, prop18Flag) == 0xBB7);
static_assert(offsetof(HqvImageProp, iccProfileName) == 0xBBF);
static_assert(offsetof(HqvImageProp, prop158Code) == 0xC1F);
static_assert(offsetof(HqvImageProp, prop161Word4) == 0xC28);
static_assert(offsetof(HqvImageProp, prop163Group) == 0xC30);
static_assert(offsetof(HqvImageProp, prop164Byte) == 0xC38);

}  // namespace ptb
