// The first line's image-property record: 1476 bytes allocated by the caller, of which the
// fields below are read; every other byte is reserved.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "ptShotFields.h"

namespace pta {

#pragma pack(push, 1)
// The packing lets declaration order alone fix every offset, so resizing or moving one field
// shifts all that follow. In names of the form prop plus digits, the digits are a property number
// in hexadecimal: prop18Word3 is word 3 of property 24. The builder marks a missing code with
// 0xFFFF, but prop0AWord4 to prop0AWord6 and the prop157 pair use 0x7FFF instead.
struct HqvImageProp {
    uint32_t recordSize;
    // Each gap is sized as end offset minus start offset, so the next field begins at the first
    // number, here 0x20C.
    uint8_t reserved004[0x20C - 0x004];
    char fileInfoText1[260];
    char modelName[64];
    int32_t shootingTime;
    uint16_t modeCode;
    char shutterText[32];
    char apertureText[32];
    uint16_t prop0AWord8;
    char exposureBiasText[32];
    char prop16Text[32];
    uint16_t isoSpeed;
    uint16_t isoCode;
    pt::ShotFields shot;
    uint32_t prop12FromProp18;
    uint16_t prop12Code;
    uint16_t prop10Code;
    uint16_t prop0AWord4;
    uint16_t prop0AWord6;
    uint16_t prop0AWord5;
    uint8_t reserved42A[0x430 - 0x42A];
    uint32_t fileSize;
    int32_t fileNumber;
    uint16_t fileInfoWord7;
    uint16_t fileInfoWord8;
    uint8_t reserved43C[0x486 - 0x43C];
    uint16_t prop02Code;
    char ownerName[64];
    uint8_t reserved4C8[0x4D0 - 0x4C8];
    uint16_t prop18Word3;
    uint8_t reserved4D2[2];
    // 1 makes the setter fill the movie items in place of item 17; the quotient and frame-rate
    // fields count only then.
    uint32_t hasMovieQuotient;
    uint16_t movieQuotientWhole;
    uint16_t movieQuotientTenths;
    uint16_t frameRateWhole;
    uint16_t prop145Code;
    uint16_t prop15Copy;
    uint16_t settingsMode;
    uint16_t prop19Code;
    uint8_t reserved4E6[0x52C - 0x4E6];
    uint16_t prop2BCode;
    uint8_t reserved52E[0x534 - 0x52E];
    uint16_t colourSpace;
    uint8_t reserved536[0x5B6 - 0x536];
    uint16_t prop8DCode;
    // -1 means the rate is a whole number without a fraction, which selects other texts in the
    // setter.
    int16_t frameRateFraction;
    uint16_t prop108Word2;
    uint8_t prop143Flag;
    uint8_t prop144Flag;
    int16_t prop157Word1;
    int16_t prop157Word2;
    uint8_t reserved5C2[1476 - 0x5C2];
};
#pragma pack(pop)

constexpr uint32_t kImagePropSize = 1476;

// These checks stop the build when an edit moves a field; a gap must shrink by exactly the bytes a
// new field takes.
static_assert(sizeof(HqvImageProp) == kImagePropSize);
static_assert(offsetof(HqvImageProp, fileInfoText1) == 0x20C);
static_assert(offsetof(HqvImageProp, modelName) == 0x310);
static_assert(offsetof(HqvImageProp, isoSpeed) == 0x3D8);
static_assert(offsetof(HqvImageProp, shot.flashBiasText) == 0x3F6);
static_assert(offsetof(HqvImageProp, prop12FromProp18) == 0x41C);
static_assert(offsetof(HqvImageProp, prop0AWord5) == 0x428);
static_assert(offsetof(HqvImageProp, fileSize) == 0x430);
static_assert(offsetof(HqvImageProp, prop02Code) == 0x486);
static_assert(offsetof(HqvImageProp, prop18Word3) == 0x4D0);
static_assert(offsetof(HqvImageProp, hasMovieQuotient) == 0x4D4);
static_assert(offsetof(HqvImageProp, prop19Code) == 0x4E4);
static_assert(offsetof(HqvImageProp, prop2BCode) == 0x52C);
static_assert(offsetof(HqvImageProp, colourSpace) == 0x534);
static_assert(offsetof(HqvImageProp, prop8DCode) == 0x5B6);
static_assert(offsetof(HqvImageProp, prop157Word2) == 0x5C0);

}  // namespace pta
