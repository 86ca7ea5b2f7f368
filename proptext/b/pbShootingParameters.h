// The second line's shooting-parameter texts: HqvSetShootingPrm from a shooting-parameter record,
// the older GMRSetShootingPrm from an older record and the camera-setting slots, their getters
// and the image-size text. Records come as raw bytes and are read at fixed offsets.
#pragma once

#include <stdint.h>

namespace ptb {

int32_t setShootingParameters(const uint8_t* record);
int32_t setOlderShootingParameters(const uint8_t* record);
int32_t imageSizeText(uint32_t code, char* buffer, int32_t size);

}  // namespace ptb
