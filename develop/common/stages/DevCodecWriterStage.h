// The codec writer stage of both develop libraries: rows written into it go to a codec handle,
// a JPEG encoder or, for description kinds 3 and 9, an Exif-TIFF writer whose descriptive tags
// come from the source file. Each write carries whole rows of second width x bits per pixel / 8
// bytes; a read hands its buffer to the codec as one row; open, close, seek and tell do nothing;
// progress goes on to the wrapped stream. Each line binds its own codec, whose Exif-TIFF info
// object keeps the rows' size at places of its own: the line gives those in a table.
#pragma once

#include <cstdint>

#include "qlPropertyRecords.h"
#include "qllStream.h"

namespace devlib {

struct DevCodecWriterCalls {
    int32_t (*openEncoder)(qllStream* target, qlBaseFullViewProperties* description, uintptr_t* handle);
    int32_t (*createInfo)(uint8_t kind, qllStream* source, uintptr_t* info);
    int32_t (*openExifTiffWriter)(qllStream* target, uintptr_t info, uintptr_t* writer);
    int32_t (*transfer)(uintptr_t handle, uint8_t* rows, uint32_t count);
    int32_t (*close)(uintptr_t handle);
    void (*freeInfo)(uintptr_t info);
    // Byte offsets of the 16-bit width, height and bits-a-sample words of an info object.
    uint32_t infoWidthAt, infoHeightAt, infoBitsAt;
    int32_t noMemory;    // the line's status when the stage cannot be made
    int32_t badCodec;    // the line's status when the codec answers 0 but gives no object
};

// The caller has checked the target and the description. A zero row length makes a stage that
// hands no rows on.
qllStream* qlDevNewCodecWriterStage(const DevCodecWriterCalls& calls, qllStream* source, qllStream* target,
                                    const qlBaseFullViewProperties& description, int32_t* status);
// Closes the handle (its status is the answer), frees the info object, the context and the
// record; 98 for a null stage.
int32_t qlDevEndCodecWriterStage(qllStream* stage);

}  // namespace devlib
