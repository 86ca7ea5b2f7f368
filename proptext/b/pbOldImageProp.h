// The records of the second line's older interface: the 1196-byte older image-property record
// of HqvMakeImageProp and the 412-byte simple record of the nine-line summary. Callers allocate
// both, so their byte layouts are fixed exactly.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "pbImagePropHead.h"

#include "ptShotFields.h"

namespace ptb {

#pragma pack(push, 1)
// Packing leaves no padding, so some 32-bit fields sit off a four-byte boundary, such as
// prop12FromProp18 at 0x41A and hasProp0E at 0x492. Read and write them through the struct, not
// through a plain uint32_t pointer.
struct HqvOldImageProp {
    ImagePropHead head;
    uint16_t isoValue;
    pt::ShotFields shot;
    // 1 when prop12Code came from property 0x18, 0 when it came from 0x12 or from neither. The
    // setter adds 100 for 1, so code 3 is then looked up as 103.
    uint32_t prop12FromProp18;
    uint16_t prop12Code;
    uint16_t prop10Code;
    uint16_t prop0AWord4;
    uint16_t prop0AWord6;
    uint16_t prop0AWord5;
    uint32_t fileSize;
    uint32_t fileNumber;
    uint16_t fileInfoWord7;
    uint16_t fileInfoWord8;
    // Element 0 only marks whether a later element is filled: 0 if so, else 0xFFFF. Elements 1 to
    // 13 hold the codes, with 0xFFFF for none.
    uint16_t prop0DList[14];
    uint16_t prop02Code;
    char ownerName[64];
    uint32_t hasProp0E;
    uint32_t prop0EValue;
    uint16_t prop18Word3;
    // The quotient and divisor below count only when this is 1; the builder zeroes them otherwise.
    uint32_t hasMovieQuotient;
    uint16_t movieQuotientWhole;
    uint16_t movieQuotientTenths;
    uint16_t movieDivisor;
    uint16_t prop15Copy;
    uint16_t settingsMode;
    uint16_t prop19Code;
};

struct HqvSimpleImageProp {
    uint32_t recordSize;
    char fileInfoText1[260];
    uint32_t shootingTime;
    char modelName[64];
    uint16_t focalLengthWhole;
    uint16_t focalLengthTenths;
    char shutterText[32];
    char apertureText[32];
    uint16_t modeCode;
    // modeCode ends at 0x192, and these two bytes bring isoFromProp0A to 0x194.
    uint8_t gap192[2];
    uint32_t isoFromProp0A;
    uint16_t isoValue;
    // Fills the record from 0x19A up to its fixed 412 bytes.
    uint8_t gap19A[2];
};
#pragma pack(pop)

constexpr uint32_t kOldImagePropSize = 1196;
constexpr uint32_t kSimpleImagePropSize = 412;

static_assert(sizeof(HqvOldImageProp) == kOldImagePropSize);
static_assert(offsetof(HqvOldImageProp, head.modelName) == 0x30C);
static_assert(offsetof(HqvOldImageProp, head.prop0AWord8) == 0x392);
static_assert(offsetof(HqvOldImageProp, head.isoFromProp0A) == 0x3D4);
static_assert(offsetof(HqvOldImageProp, shot.flashBiasText) == 0x3F4);
static_assert(offsetof(HqvOldImageProp, prop12FromProp18) == 0x41A);
static_assert(offsetof(HqvOldImageProp, fileSize) == 0x428);
static_assert(offsetof(HqvOldImageProp, prop0DList) == 0x434);
static_assert(offsetof(HqvOldImageProp, ownerName) == 0x452);
static_assert(offsetof(HqvOldImageProp, prop18Word3) == 0x49A);
static_assert(offsetof(HqvOldImageProp, hasMovieQuotient) == 0x49C);
static_assert(offsetof(HqvOldImageProp, prop19Code) == 0x4AA);
static_assert(sizeof(HqvSimpleImageProp) == kSimpleImagePropSize);
static_assert(offsetof(HqvSimpleImageProp, shootingTime) == 0x108);
static_assert(offsetof(HqvSimpleImageProp, focalLengthWhole) == 0x14C);
static_assert(offsetof(HqvSimpleImageProp, modeCode) == 0x190);
static_assert(offsetof(HqvSimpleImageProp, isoValue) == 0x198);

}  // namespace ptb
