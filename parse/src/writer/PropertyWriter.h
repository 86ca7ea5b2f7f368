// The property writer: detect the file, locate the stored values it may change, change them in
// memory by the write-back rules and write the changed bytes back where they came from. Camera
// files keep their length and layout; a block whose stored length differs from what would be
// written is refused.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qlParseRecords.h"
#include "stream/ParserStream.h"
#include "writer/PropertyRules.h"

// Kind 3: the Exif block of a JPEG, changed in memory. Kind 4: an Exif TIFF, changed through
// its stream (the TIFF header at position 0).
int32_t qlRewriteExifBlock(qlExifPropBuffer* exif, const qlWriteInputs& in);
int32_t qlRewriteExifTiff(qllStream* file, const qlExifPropBuffer& exif, const qlWriteInputs& in);

// The heap's records changed in memory (the heap image is changed in place).
int32_t qlUpdateHeapProperties(const qlPropHeapObject& heap, const qlWriteInputs& in);

// The source's Exif block copied and edited into *result (a new thumbnail, id 5 of the list, may
// change its size).
int32_t qlCopyExifBufferWithReplace(qlExifPropBuffer* source, qlBaseFullViewProperties* fullView,
                                    qlBasePictureProperties* picture, qlBaseShootingProperties* shooting,
                                    qlRuntimeTypeProperty** properties, qlExifPropBuffer* result);

// Writes `n` bytes at `position` of a client stream, all or a failure.
int32_t qlWriteClientAt(qllStream* file, uint32_t position, const void* bytes, uint32_t n);
// Writes the whole Exif block over the payload of its own APP1 segment, after checking that the
// segment stored there still has the block's length.
int32_t qlWriteExifApp1InPlace(qllStream* file, const qlExifPropBuffer& exif);
// Writes the heap image back into its container: a VKF heap file, the heap APP0 segment of a JPEG
// (its own segment, after checking its stored length) or the heap tag of a TIFF-based RAW file.
int32_t qlWriteHeapBack(qllStream* file, qlParserStream* stream, uint16_t internalKind, const qlPropHeapObject& heap,
                        const qlJfifInfo& heapSegment);

// The stream form of the locating walk copies each value found into a block of its own.
void qlFreeLocatedCopies(qlExifPropRequest* list, size_t n);
template <size_t N>
void qlFreeLocatedCopies(qlExifPropRequest (&list)[N])
{
    qlFreeLocatedCopies(list, N);
}

// A failure a client hook reported wins over the writer's own code.
inline int32_t qlWriterStatus(const qlClientAdapter& adapter, int32_t own)
{
    return adapter.clientStatus ? adapter.clientStatus : own;
}
