// The second line's older setters: HqvSetImageProp over the older 52-item table, without display
// flags or model classes, and HqvSetSimpleImageProp, the nine-line summary.
#pragma once

#include <stdint.h>

#include <string>

#include "pbOldImageProp.h"

namespace ptb {

int32_t setOldImageProp(const HqvOldImageProp& record);
int32_t setSimpleImageProp(const HqvSimpleImageProp& record);
// A file name of more than 16 bytes as its head, "....", and its tail, cut at character bounds.
std::string shortenFileName(const std::string& name);

}  // namespace ptb
