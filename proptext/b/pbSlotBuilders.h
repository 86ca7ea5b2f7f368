// The builders of the second line's older interface that read the input slot tables:
// GMRMakeImageProp and GMRMakeSimpleImageProp. Both consume the slots: every set flag is reset
// when the record is built, so the next image starts empty.
#pragma once

#include <stdint.h>

#include "pbImageProp.h"
#include "pbOldImageProp.h"

namespace ptb {

int32_t makeImagePropFromSlots(HqvImageProp* record);
int32_t makeSimpleImagePropFromSlots(HqvSimpleImageProp* record);

}  // namespace ptb
