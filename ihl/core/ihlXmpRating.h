// The XMP rating of an image (property 350), read and written through the outside XMP
// component.
#pragma once

#include <stdint.h>

#include "ihlImageObject.h"
#include "ihlPropertyRecord.h"

namespace ihl {

int32_t ReadXmpRating(ImageObject& object, PropertyAnswer& answer);
int32_t WriteXmpRating(ImageObject& object, uint32_t mode, const qlRuntimeTypeProperty* record);

}  // namespace ihl
