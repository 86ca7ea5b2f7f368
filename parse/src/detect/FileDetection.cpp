/*
 * Tries a stream as JPEG, then as a VKF heap file, then as an Exif TIFF, then as TIFF-RAW, and
 * stops at the first test that accepts it or fails for a reason other than the format. The records
 * a caller later frees are zeroed before the first test, so qlFreeDetection can follow any
 * outcome. The kind is set only on success and stays kNone otherwise; qlPublicKindOf turns it into
 * the number the exports report.
 */
#include "detect/FileDetection.h"

#include <cstring>

#include "exif/ExifRequests.h"
#include "heap/HeapContainer.h"
#include "heap/HeapHeader.h"
#include "memory/qlHandleMemory.h"
#include "tiff/TiffAccess.h"

qlInternalStatus qlCheckVkfHeapFile(qlParserStream* stream, qlPropHeapObject* heap)
{
    qlVkfRoot root;
    if (const qlInternalStatus s = qlOpenVkfRoot(stream, "KMDR", &root)) {
        // The scope object below does not exist yet on this path, so the root is closed by hand.
        qlCloseVkfRoot(&root);
        return s;
    }
    qlVkfRootScope scope(root);
    qlVkfRootRequest requests[2] = {};
    requests[0].type = 0x300A;
    requests[0].wantData = 1;
    if (const qlInternalStatus s = qlReadVkfRootRecords(&root, requests))
        return s;
    if (!requests[0].found)
        return qlstatus::kBadFormat;
    if (!requests[0].data)
        return qlstatus::kNoMemory;
    std::memset(heap, 0, sizeof *heap);
    // Both pointers name one block and the header length is 0, since the record is the heap itself
    // with no segment header in front. The block passes to the descriptor here and is later
    // released through qlFreeDetection.
    heap->image = requests[0].data;
    heap->heapData = requests[0].data;
    heap->headerLength = 0;
    heap->version = root.version;
    std::memcpy(heap->heapType, "KMDR", 5);
    heap->heapLength = requests[0].size;
    heap->byteOrder = root.byteOrder;
    return 0;
}

qlInternalStatus qlDetectFile(qlParserStream* stream, uint16_t* kind, qlPropHeapObject* heap, qlExifPropBuffer* exif,
                              qlSofInfo* sof, qlJfifInfo* jfif, qlTiffRawInfo* tiffRaw, qlOutputInfo* payloads,
                              qlJfifInfo* heapSegment)
{
    std::memset(tiffRaw, 0, sizeof *tiffRaw);
    std::memset(sof, 0, sizeof *sof);
    std::memset(jfif, 0, sizeof *jfif);
    std::memset(payloads, 0, sizeof *payloads);
    std::memset(heap, 0, sizeof *heap);
    std::memset(exif, 0, sizeof *exif);
    *kind = qlkind::kNone;

    int16_t jpegKind = 0;
    qlInternalStatus s = qlScanJpegSegments(stream, heap, exif, sof, jfif, payloads, &jpegKind, heapSegment);
    if (s == 0) {
        *kind = static_cast<uint16_t>(jpegKind);
        return 0;
    }
    if (!qlstatus::isNotThisFormat(s))
        return s;
    // A JPEG walk that found nothing leaves no frame header behind for the other kinds.
    std::memset(sof, 0, sizeof *sof);
    std::memset(jfif, 0, sizeof *jfif);

    if ((s = qlCheckVkfHeapFile(stream, heap)) == 0) {
        *kind = qlkind::kHeapFile;
        return 0;
    }
    if (!qlstatus::isNotThisFormat(s))
        return s;
    if ((s = qlCheckExifTiff(stream, exif)) == 0) {
        *kind = qlkind::kExifTiff;
        return 0;
    }
    if (!qlstatus::isNotThisFormat(s))
        return s;
    // The last test has no successor, so its status goes back unchanged, a "not this format"
    // included, and the kind then stays kNone.
    if ((s = qlCheckTiffRaw(stream, heap, tiffRaw, payloads)) == 0)
        *kind = qlkind::kTiffRaw;
    return s;
}

qlInternalStatus qlDetectJpegForProperties(qlParserStream* stream, uint16_t* kind, qlExifPropBuffer* exif,
                                           qlExtensionInfo* extensions, qlPropHeapObject* heap, qlSofInfo* sof,
                                           qlJfifInfo* jfif)
{
    std::memset(exif, 0, sizeof *exif);
    // Only the extensions record may be null; the others are cleared without a check.
    if (extensions)
        std::memset(extensions, 0, sizeof *extensions);
    std::memset(heap, 0, sizeof *heap);
    std::memset(sof, 0, sizeof *sof);
    std::memset(jfif, 0, sizeof *jfif);
    *kind = qlkind::kNone;
    int16_t found = 0;
    const qlInternalStatus s = qlScanJpegSegmentsEx(stream, &found, exif, extensions, heap, sof, jfif);
    if (s == 0)
        *kind = static_cast<uint16_t>(found);
    return s;
}

uint8_t qlPublicKindOf(uint16_t internalKind)
{
    switch (internalKind) {
    case qlkind::kTiffRaw:
        return qlimagekind::kTiffRaw;
    case qlkind::kHeapJpeg:
        return qlimagekind::kHeapJpeg;
    case qlkind::kHeapFile:
        return qlimagekind::kVkfRaw;
    case qlkind::kExifJpeg:
        return qlimagekind::kExifJpeg;
    case qlkind::kExifTiff:
        return qlimagekind::kExifTiff;
    // kNone lands here too, so a failed detection reports as unknown.
    default:
        return qlimagekind::kUnknown;
    }
}

void qlFreeDetection(qlPropHeapObject* heap, qlExifPropBuffer* exif, qlOutputInfo* payloads)
{
    if (heap) {
        qlParseFreeHeapObject(*heap);
        // Clearing the descriptor drops its stale pointers, so a later call on the same heap finds
        // only zeros.
        std::memset(heap, 0, sizeof *heap);
    }
    qlParseFreeExifBuffer(exif);
    qlParseFreeOutPutInfo(payloads);
}
