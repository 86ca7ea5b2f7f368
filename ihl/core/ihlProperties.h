// Reading an image's properties by id: from the object's cache, from the fields of the parse
// records, from the file's property streams, or computed from other properties.
#pragma once

#include <stdint.h>

#include "ihlImageObject.h"
#include "ihlParse.h"
#include "ihlPropertyRecord.h"

namespace ihl {

// The answer to a property request. capacity is the caller's record size, 0 when only the size
// is asked; computed properties of a fixed size refuse a smaller record.
int32_t AnswerProperty(ImageObject& object, uint16_t id, uint32_t capacity, PropertyAnswer& answer);

// The same without a caller's record: what the library itself reads.
int32_t ReadProperty(ImageObject& object, uint16_t id, PropertyAnswer& answer);

// The general read of every id without a reader of its own.
int32_t ReadGeneralProperty(ImageObject& object, uint16_t id, PropertyAnswer& answer);

// The properties that are fields of the five parse records; false for any other id.
bool RecordFieldProperty(uint16_t id, ParseRecords& records, PropertyAnswer& answer);

// A develop parameter of the image's RAW object, made when needed: 7 without one.
int32_t GetDevelopParamValue(ImageObject& object, int32_t set, uint32_t item, int32_t* value);

// The readers of the computed properties; each answers its record or a status.
using ComputedReader = int32_t (*)(ImageObject& object, uint16_t id, uint32_t capacity, PropertyAnswer& answer);
ComputedReader ComputedReaderOf(uint16_t id);

}  // namespace ihl
