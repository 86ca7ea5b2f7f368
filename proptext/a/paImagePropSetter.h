// HqvSetImageProp2 of the first line, and its shooting-parameter and image-size texts.
#pragma once

#include <stdint.h>

#include "paImageProp.h"

namespace pta {

int32_t setImageProp(const HqvImageProp& record);
int32_t imageItemValue(int32_t index, char* buffer, int32_t size);
// The shooting-parameter table from the image-size byte (offset 82) of an older record.
int32_t setShootingParameters(const uint8_t* record);
int32_t shootingParameterValue(int32_t index, char* buffer, int32_t size);
int32_t imageSizeText(uint32_t code, char* buffer, int32_t size);

}  // namespace pta
