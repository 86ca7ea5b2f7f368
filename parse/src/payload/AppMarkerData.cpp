/*
 * Copies a payload out of a runtime property list into a newly allocated block, framed as a
 * complete JPEG APP segment or bare as a TIFF tag value. Each create call runs its builder inside
 * withStream; the builder maps the code or tag, which the caller sets beforehand, to a property id
 * and gets the bytes through findPayload. The caller owns the block and returns it through the
 * matching free call. Output records are filled only after the allocation succeeds, so a refused
 * payload leaves them unchanged.
 */
#include "payload/AppMarkerData.h"

#include <cstring>

#include "bundle/BundleExport.h"
#include "memory/qlHandleMemory.h"
#include "stream/ClientStream.h"
#include "stream/RuntimeProperties.h"
#include "stream/Status.h"
#include "bytes/qlByteOrder.h"

namespace {

constexpr uint16_t kIccId = 262;
constexpr uint16_t kIimId = 263;
constexpr uint16_t kXmpId = 334;
constexpr uint32_t kNoLength = 0xFFFFFFFF;
constexpr uint32_t kMaxSegment = 0xFFFF;  // the record's length field, which counts the marker too

// sizeof counts the terminating zero of these three names, and the segments carry that zero too,
// so ICC_PROFILE takes 12 bytes.
constexpr char kIccName[] = "ICC_PROFILE";
constexpr char kPhotoshopName[] = "Photoshop 3.0";
constexpr char kXmpNamespace[] = "http://ns.adobe.com/xap/1.0/";

// The segments' fixed bytes ahead of the payload, marker included.
constexpr uint32_t kIccHead = 2 + 2 + sizeof kIccName + 2;               // 18
constexpr uint32_t kIimHead = 2 + 2 + sizeof kPhotoshopName + 4 + 2 + 2 + 4;  // 30, plus a pad byte
constexpr uint32_t kXmpHead = 2 + 2 + sizeof kXmpNamespace;             // 33

// The property's data and length, or the exported status that refuses it.
int32_t findPayload(qlRuntimeTypeProperty** list, uint16_t id, const uint8_t** data, uint32_t* length)
{
    const qlRuntimeTypeProperty* p = list ? qlFindRuntimeProperty(list, id) : nullptr;
    if (!p)
        return qlstatus::kExportNotFound;
    const uint32_t n = qlRuntimePropertyLength(p);
    // An empty IIM block is accepted, while an empty profile or XMP packet counts as missing.
    if (n == kNoLength || (n == 0 && id != kIimId))
        return qlstatus::kExportNotFound;
    *data = reinterpret_cast<const uint8_t*>(p) + QL_PROPERTY_HEADER_SIZE;
    *length = n;
    return 0;
}

// The stream is only opened and closed again; its close counts only when the work succeeded.
template <typename Work>
int32_t withStream(qllStream* file, Work work)
{
    if (file && file->open) {
        uint32_t err = 0;
        QllStream_Open(file, 1, &err);
        if (err)
            return static_cast<int32_t>(err);
    }
    int32_t status = work();
    // A close error after successful work is returned although the result is already stored, so
    // the caller still has a block to free.
    if (file && file->close) {
        uint32_t err = 0;
        QllStream_Close(file, &err);
        if (status == 0)
            status = static_cast<int32_t>(err);
    }
    return status;
}

int32_t buildSegment(uint8_t code, qlRuntimeTypeProperty** list, qlAppMarkerData* marker)
{
    const uint16_t id = code == 0xE2 ? kIccId : code == 0xED ? kIimId : code == 0xE1 ? kXmpId : 0;
    if (id == 0)
        return qlstatus::kExportNoShootingInfo;
    const uint8_t* data = nullptr;
    uint32_t L = 0;
    if (const int32_t s = findPayload(list, id, &data, &L))
        return s;
    const uint32_t head = id == kIccId ? kIccHead : id == kIimId ? kIimHead : kXmpHead;
    // The sum is 64 bits wide because a huge L would wrap in 32: 0xFFFFFFF0 + 18 would give 2 and
    // pass the limit.
    const uint64_t total = uint64_t(head) + L + (id == kIimId ? 1 : 0);
    // One segment holds at most 65535 bytes; larger payloads would need a chunked form.
    if (total > kMaxSegment)
        return qlstatus::kExportNotFound;
    auto* segment = static_cast<uint8_t*>(qlAllocBlock(static_cast<uint32_t>(total)));
    if (!segment)
        return qlstatus::kExportNoMemory;
    segment[0] = 0xFF;
    segment[1] = code;
    // The length field leaves out the two marker bytes but counts itself: a 100-byte profile gives
    // a total of 118 and a field of 116.
    qlPutUInt16(1, static_cast<uint16_t>(total - 2), segment + 2);
    // Each branch has to advance p to exactly segment + head, or the payload copy would miss its
    // place or run past the block.
    uint8_t* p = segment + 4;
    if (id == kIccId) {
        std::memcpy(p, kIccName, sizeof kIccName);
        p += sizeof kIccName;
        *p++ = 1;  // chunk number
        *p++ = 1;  // chunk count
    } else if (id == kIimId) {
        std::memcpy(p, kPhotoshopName, sizeof kPhotoshopName);
        p += sizeof kPhotoshopName;
        std::memcpy(p, "8BIM", 4);
        qlPutUInt16(1, 0x0404, p + 4);
        p += 4 + 2 + 2;  // resource id and an empty name
        qlStoreBE32(p, L);
        p += 4;
    } else {
        std::memcpy(p, kXmpNamespace, sizeof kXmpNamespace);
        p += sizeof kXmpNamespace;
    }
    if (L)
        std::memcpy(p, data, L);
    marker->length = static_cast<uint16_t>(total);
    marker->segment = segment;
    return 0;
}

int32_t copyTagData(uint16_t tag, qlRuntimeTypeProperty** list, qlTiffTagData* out)
{
    const uint16_t id = tag == 34675 ? kIccId : tag == 33723 ? kIimId : tag == 700 ? kXmpId : 0;
    // An unknown tag succeeds without touching the record, whereas buildSegment answers an unknown
    // code with kExportNoShootingInfo.
    if (id == 0)
        return 0;
    const uint8_t* data = nullptr;
    uint32_t L = 0;
    if (const int32_t s = findPayload(list, id, &data, &L))
        return s;
    // Only IIM can arrive with L of 0; asking for one byte still gives it a block, with a count of
    // 0.
    auto* copy = static_cast<uint8_t*>(qlAllocBlock(L ? L : 1));
    if (!copy)
        return qlstatus::kExportNoMemory;
    std::memcpy(copy, data, L);
    out->count = L;
    out->data = copy;
    return 0;
}

}  // namespace

void qlPutUInt16(uint8_t order, uint16_t value, uint8_t* destination)
{
    qlStore16(destination, value, order == 1);
}

PANOQUILT_EXPORT int32_t QLParseCreateAppMarkerData(qllStream* file, uint32_t, uint32_t, uint32_t,
                                                    qlRuntimeTypeProperty** list, qlAppMarkerData* marker)
{
    if (!marker)
        return qlstatus::kExportBadArgument;
    return withStream(file, [&] { return buildSegment(marker->code, list, marker); });
}

PANOQUILT_EXPORT int32_t QLParseFreeAppMarkerData(qlAppMarkerData* marker)
{
    if (marker) {
        qlFreeMem(marker->segment);
        // Clearing the pointer keeps a second call from releasing the same block again. The code
        // is cleared too and has to be set anew before the record is reused.
        marker->segment = nullptr;
        marker->code = 0;
        marker->length = 0;
    }
    return 0;
}

PANOQUILT_EXPORT int32_t QLParseCreateTiffTagData(qllStream* file, uint32_t, uint32_t, uint32_t,
                                                  qlRuntimeTypeProperty** list, qlTiffTagData* tag)
{
    if (!tag)
        return qlstatus::kExportBadArgument;
    return withStream(file, [&] { return copyTagData(tag->tag, list, tag); });
}

PANOQUILT_EXPORT int32_t QLParseFreeTiffTagData(qlTiffTagData* tag)
{
    if (tag) {
        qlFreeMem(tag->data);
        tag->data = nullptr;
    }
    return 0;
}
