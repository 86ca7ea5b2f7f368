// HqvMakeImageProp2 of the second line: the image-property record from the parse records,
// property streams and file information of one image.
#pragma once

#include <stdint.h>

#include "ptBuilderInput.h"

namespace ptb {

// 0, or -1 for a missing picture record or a record smaller than the image-property record.
int32_t makeImageProp(const pt::BuilderInput& in, void* record, uint32_t size);

}  // namespace ptb
