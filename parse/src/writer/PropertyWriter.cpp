/*
 * Rewrites properties inside an existing camera file without changing the size of what is stored.
 * Detection decides the route: heap kinds are changed in a heap image in memory and then written
 * back, an Exif JPEG has its block changed in memory and put over the old segment, and an Exif
 * TIFF is changed value by value through the stream. The routes share the same write rules and
 * differ in how values are located and returned to the file. JPEG segments are checked against the
 * file before they are overwritten.
 */
#include "writer/PropertyWriter.h"

#include <cstring>

#include "bundle/BundleExport.h"
#include "detect/Detection.h"
#include "embedded/EmbeddedImages.h"
#include "heap/HeapContainer.h"
#include "memory/qlHandleMemory.h"
#include "qlParse.h"
#include "stream/ClientStream.h"
#include "stream/OpenedStream.h"
#include "tiff/TiffAccess.h"
#include "bytes/qlByteOrder.h"

using namespace qlwrite;

namespace {

// Gives the write rules access to heap records. It keeps a reference to the request list, so the
// list must outlive it, and values_[i] belongs to list entry i.
class HeapTargets : public qlWriteTargets {
public:
    HeapTargets(const qlHeapRequest (&list)[kHeapEntryCount], bool bigEndian) : list_(list)
    {
        for (size_t i = 0; i < kHeapEntryCount; ++i) {
            const qlHeapRequest& r = list[i];
            // Empty entries, sub-heaps and records that were not found keep an empty value, so
            // writes to them do nothing.
            if (r.type == 0 || qlheap::isSubHeap(r.type) || !r.found || !r.destination)
                continue;
            values_[i] = qlLocatedValue{static_cast<uint8_t*>(r.destination), r.size, qlHeapRecordType(r.type),
                                        bigEndian, false};
        }
    }
    bool isHeap() const override { return true; }
    qlLocatedValue* heap(HeapEntry e) override { return &values_[e]; }
    qlLocatedValue* maker(uint16_t tag) override
    {
        const uint16_t record = heapRecordOfMakerTag(tag);
        // Zero means that the tag has no matching record. Without this return the search could
        // match a list entry whose type is 0.
        if (record == 0)
            return nullptr;
        for (size_t i = 0; i < kHeapEntryCount; ++i)
            if (list_[i].type == record)
                return &values_[i];
        return nullptr;
    }

private:
    const qlHeapRequest (&list_)[kHeapEntryCount];
    qlLocatedValue values_[kHeapEntryCount];
};

bool hasWriterHooks(const qllStream* file)
{
    return qlHasReadHooks(file) && file->write;
}

// Seeks and reads exactly n bytes; the read is skipped when the seek has failed, so the status is
// that of the first error.
int32_t readClientAt(qllStream* file, uint32_t position, void* bytes, uint32_t n)
{
    uint32_t err = 0;
    QllStream_Seek(file, 1, static_cast<int32_t>(position), &err);
    if (err == 0)
        QllStream_ReadFull(file, bytes, n, qlstatus::kExportBase, &err);
    return static_cast<int32_t>(err);
}

// The segment at `markerPosition` must still be `marker` with a payload of `payload` bytes.
int32_t checkStoredSegment(qllStream* file, uint32_t markerPosition, uint8_t marker, uint32_t payload)
{
    uint8_t head[4];
    if (const int32_t s = readClientAt(file, markerPosition, head, sizeof head))
        return s;
    // The stored length counts its own two bytes. A payload of 5006 bytes must show 5008 here, and
    // a value below 2 is refused before the subtraction can wrap.
    const uint32_t stored = uint32_t{qlLoadBE16(head + 2)};
    if (head[0] != 0xFF || head[1] != marker || stored < 2 || stored - 2 != payload)
        return qlstatus::kExportBadFormat;
    return 0;
}

}  // namespace

int32_t qlWriteClientAt(qllStream* file, uint32_t position, const void* bytes, uint32_t n)
{
    // The seek takes a signed 32-bit position, so larger offsets would turn negative in the cast.
    if (position > 0x7FFFFFFF)
        return qlstatus::kExportBadArgument;
    uint32_t err = 0;
    QllStream_Seek(file, 1, static_cast<int32_t>(position), &err);
    if (err == 0)
        QllStream_WriteFull(file, bytes, n, qlstatus::kExportBase, &err);
    return static_cast<int32_t>(err);
}

// Puts the block over the payload of the APP1 segment it came from. The sizes must be equal,
// because the bytes after the segment are not moved.
int32_t qlWriteExifApp1InPlace(qllStream* file, const qlExifPropBuffer& exif)
{
    const uint32_t size = qlMemSize(exif.data);
    if (!exif.data || size == 0)
        return qlstatus::kExportBadArgument;
    if (const int32_t s = checkStoredSegment(file, exif.markerPosition, 0xE1, size))
        return s;
    // Skips the two marker bytes and the two length bytes, which stay as they are.
    return qlWriteClientAt(file, exif.markerPosition + 4, exif.data, size);
}

// Changes the heap image in memory: the locator sets each found request's destination to the
// record inside the heap. The file is not touched until qlWriteHeapBack is called.
int32_t qlUpdateHeapProperties(const qlPropHeapObject& heap, const qlWriteInputs& in)
{
    // A list of its own for every call, so that heap rewrites may run side by side.
    qlHeapRequest list[kHeapEntryCount];
    heapWriteList(list);
    qlHeapRequest* cursor = list;
    // The locator advances the cursor, while list itself stays at the start for the targets built
    // below.
    if (const uint16_t s = _GetHeapRecordEntryPtr(heap, &cursor))
        return qlMapStatus(s);
    HeapTargets targets(list, heap.byteOrder == 1);
    qlApplyWriteRules(targets, in);
    return 0;
}

// Writes the changed heap image back in the way its container needs. Kinds that hold no heap give
// the other-maker status.
int32_t qlWriteHeapBack(qllStream* file, qlParserStream* stream, uint16_t internalKind, const qlPropHeapObject& heap,
                        const qlJfifInfo& heapSegment)
{
    switch (internalKind) {
    case qlkind::kHeapFile:
        return qlMapStatus(qlRewriteVkfImageProps(stream, &heap));
    case qlkind::kHeapJpeg: {
        // The marker lies two bytes before the recorded position, so a smaller position would wrap
        // in the subtraction below.
        if (!heapSegment.found || heapSegment.position < 2)
            return qlstatus::kExportBadFormat;
        // The segment's payload is the heap header followed by the heap, and the stored length
        // must match their sum before anything is written.
        const uint32_t image = heap.headerLength + heap.heapLength;
        if (const int32_t s = checkStoredSegment(file, heapSegment.position - 2, 0xE0, image))
            return s;
        return qlMapStatus(qlWriteHeapApp0Segment(stream, &heapSegment, nullptr, &heap));
    }
    case qlkind::kTiffRaw:
        return qlMapStatus(qlRewriteTiffRawHeap(stream, &heap));
    default:
        return qlstatus::kExportOtherMaker;
    }
}

PANOQUILT_EXPORT int32_t QLParseReplaceProperties2(qllStream* file, qlBaseFullViewProperties* fullView,
                                                    qlBaseMovieProperties* movie, qlBasePictureProperties* picture,
                                                    qlBaseShootingProperties* shooting,
                                                    qlRuntimeTypeProperty** properties)
{
    // Writing needs the write hook besides those for reading; it is tested before the file is
    // opened or detected.
    if (!hasWriterHooks(file))
        return qlstatus::kExportBadArgument;
    return qlRunOnOpenedStream(file, 2, [&](qlClientAdapter& adapter) {
        qlDetection d;
        const int32_t detected = qlDetection::exported(adapter, d.run(&adapter.stream));
        if (detected != 0)
            return detected;
        // The frame size is not set here, so the rules see it as not found.
        qlWriteInputs in;
        in.fullView = fullView;
        in.picture = picture;
        in.shooting = shooting;
        in.properties = properties;
        int32_t result;
        switch (d.kind) {
        case qlkind::kTiffRaw:
        case qlkind::kHeapJpeg:
        case qlkind::kHeapFile:
            // Heap files have no movie record.
            result = qlUpdateHeapProperties(d.heap, in);
            // The heap is written back only if the update in memory succeeded, so a locating
            // failure leaves the file unchanged.
            if (result == 0)
                result = qlWriterStatus(adapter, qlWriteHeapBack(file, &adapter.stream, d.kind, d.heap, d.heapSegment));
            return result;
        case qlkind::kExifJpeg:
            in.movie = movie;
            // The block is complete in memory before the single write that replaces the segment's
            // payload.
            result = qlRewriteExifBlock(&d.exif, in);
            return result != 0 ? result : qlWriteExifApp1InPlace(file, d.exif);
        case qlkind::kExifTiff:
            in.movie = movie;
            // This route both applies the rules and writes, so no separate write-back step
            // follows.
            return qlRewriteExifTiff(file, d.exif, in);
        default:
            return qlstatus::kExportOtherMaker;
        }
    });
}

// Same rewrite with no movie record, for callers that have none to pass.
PANOQUILT_EXPORT int32_t QLParseReplaceProperties(qllStream* file, qlBaseFullViewProperties* fullView,
                                                   qlBasePictureProperties* picture,
                                                   qlBaseShootingProperties* shooting,
                                                   qlRuntimeTypeProperty** properties)
{
    return QLParseReplaceProperties2(file, fullView, nullptr, picture, shooting, properties);
}
