// The head both image-property records of the second line begin with: the file and model texts,
// the shooting time and mode, the exposure texts and the ISO speed property 0x0A gave.
#pragma once

#include <stdint.h>

namespace ptb {

#pragma pack(push, 1)
struct ImagePropHead {
    char spareText[260];
    char fileInfoText0[260];
    char fileInfoText1[260];
    char modelName[64];
    uint32_t shootingTime;
    uint16_t modeCode;
    char shutterText[32];
    char apertureText[32];
    uint16_t prop0AWord8;
    char exposureBiasText[32];
    char prop16Text[32];
    uint32_t isoFromProp0A;
};
#pragma pack(pop)

static_assert(sizeof(ImagePropHead) == 984);

}  // namespace ptb
