// GMRMakeImageProp of the first line: the image-property record from the input slot table, whose
// set flags it then resets so the next image starts empty.
#pragma once

#include <stdint.h>

#include "paImageProp.h"

namespace pta {

int32_t makeImagePropFromSlots(HqvImageProp* record);

}  // namespace pta
