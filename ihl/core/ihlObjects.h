// Making and disposing image objects, for the exports and for the library's own passing uses.
#pragma once

#include <stdint.h>

#include "ihlFileRef.h"
#include "ihlImageObject.h"

namespace ihl {

// An object on streams that stay the caller's.
int32_t CreateObject(qllStream* main, qllStream* companion, ImageObject** out);
// An object on file streams made for it, which go with it.
int32_t CreateObjectFromFiles(const FSRef* main, const FSRef* companion, ImageObject** out);
// Disposes the RAW object, the streams the object owns and the embedded thumbnail's window, then
// the object itself; answers the RAW object's disposal.
int32_t DisposeObject(ImageObject* object);

}  // namespace ihl
