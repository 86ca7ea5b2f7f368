// The XMP rating of an image (property 350), read and written through the outside XMP
// component, and the copy of an image file that carries a rating.
#pragma once

#include <stdint.h>

#include "CipTypes.h"
#include "ihlImageObject.h"
#include "ihlPropertyRecord.h"

namespace ihl {

constexpr uint32_t kRatingRecordSize = 10;

int32_t ReadXmpRating(ImageObject& object, PropertyAnswer& answer);
int32_t WriteXmpRating(ImageObject& object, uint32_t mode, const qlRuntimeTypeProperty* record);
int32_t AppendXmpRating(ImageObject& object, double rating, qllStream* destination, uint16_t* written,
                        uint16_t* second);

// A component result as a library status (0 for success).
int32_t StatusOfComponentResult(CipResult result);
// The path of the XMP packet for an image kind; null for kinds without one.
const char* XmpPacketPath(uint8_t kind);

}  // namespace ihl
