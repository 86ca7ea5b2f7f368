// HqvMakeImageProp2 of the second line: the image-property record from the parse records,
// property streams and file information of one image.
#pragma once

#include <stdint.h>

#include "ptBuilderInput.h"
#include "ptPropertyBuffers.h"

namespace ptb {

// 0, or -1 for a missing picture record or a record smaller than the image-property record.
int32_t makeImageProp(const pt::BuilderInput& in, void* record, uint32_t size);

// The focal length of property 0x08 (millimetres, rounded to tenths), else of property 0x04 (1/32
// mm); 0xFFFF and 0xFFFF without either.
void focalLengthOf(const pt::PropertyBuffers& properties, uint16_t* whole, uint16_t* tenths);

}  // namespace ptb
