// The second line's older builders over the parse records and property streams: HqvMakeImageProp
// into the older record and HqvMakeSimpleImageProp into the simple record. Both start from what
// the current builder makes of the same input and apply the older rules where they differ.
#pragma once

#include <stdint.h>

#include "pbOldImageProp.h"
#include "ptBuilderInput.h"

namespace ptb {

// -1 without a picture or a view record.
int32_t makeOldImageProp(const pt::BuilderInput& in, HqvOldImageProp* record);
// -1 without a picture record or for a size below the simple record's.
int32_t makeSimpleImageProp(const pt::BuilderInput& in, HqvSimpleImageProp* record, uint32_t size);

}  // namespace ptb
