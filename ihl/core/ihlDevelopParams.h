// The develop-parameter calls that other parts of the library reuse: support of an item, setting
// a value, reflecting and resetting the parameters, with the object's parameters-changed state.
#pragma once

#include <stdint.h>

#include "ihlImageObject.h"

namespace ihl {

// What the develop libraries answer for a supported item.
constexpr uint32_t kParamItemSupported = 4097;

// Answer 0 without a RAW object.
int32_t IsSupportParamItem(ImageObject& object, uint32_t item, uint32_t* answer);
int32_t SetParamValue(ImageObject& object, uint32_t item, intptr_t value);
int32_t ReflectParamValues(ImageObject& object, uint32_t direction);
int32_t SetAllParamValueToAtCapture(ImageObject& object);
// The first line's items that act on a region of the image.
bool IsSpatialItemOfFirstLine(uint32_t item);

}  // namespace ihl
