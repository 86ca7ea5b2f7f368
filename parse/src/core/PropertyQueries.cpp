/*
 * Answers single questions about a file, each through its own exported function. The Exif segment
 * is rebuilt from a full property run, while the JPEG queries only walk the stream inside a file
 * session. A single property is looked up by a packed 32-bit key: detection decides whether the
 * heap or the Exif directories are searched, the bytes are gathered in a vector, and the output
 * stream is opened only once the value is complete. Blocks that the lookups receive from the
 * handle memory are released by a scope guard.
 */
#include "core/PropertyQueries.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "bundle/BundleExport.h"
#include "core/PropertyRun.h"
#include "detect/Detection.h"
#include "exif/ExifBufferBuilder.h"
#include "exif/ExifRequests.h"
#include "heap/HeapContainer.h"
#include "jpeg/JpegScanner.h"
#include "memory/qlHandleMemory.h"
#include "stream/ClientStream.h"
#include "stream/FileSession.h"
#include "stream/OpenedStream.h"
#include "stream/Status.h"
#include "tiff/TiffAccess.h"
#include "bytes/qlByteOrder.h"

namespace {

constexpr uint16_t kPropertyData = 0x8045;
constexpr int32_t kUnsupportedId = 7;

// A block from the handle memory, freed with the scope.
struct OwnedBlock {
    void* data = nullptr;
    OwnedBlock() = default;
    // Copying is disabled because two owners would free the same block.
    OwnedBlock(const OwnedBlock&) = delete;
    OwnedBlock& operator=(const OwnedBlock&) = delete;
    ~OwnedBlock() { qlFreeMem(data); }
};

}  // namespace

int32_t qlPutExifSegment(const qlExifPropBuffer& exif, uint32_t* size, uint8_t* buffer, bool sizeOnSuccess)
{
    // The 6 extra bytes are the Exif identifier in front of the TIFF data, already present in the
    // buffer. A tiffLength of 100 gives L = 106, a length field of 108 and 110 bytes in total,
    // marker included. The sum is 64-bit so that a huge tiffLength cannot wrap past the limit
    // check.
    const uint64_t L = uint64_t(exif.tiffLength) + 6;
    // The segment's length field counts itself and cannot pass 0xFFFF.
    if (L + 2 > 0xFFFF)
        return qlstatus::kExportNoRoom;
    const auto needed = static_cast<uint32_t>(L + 4);
    // A null buffer is a size query: it succeeds and reports the bytes to allocate.
    if (!buffer) {
        if (size)
            *size = needed;
        return 0;
    }
    if (!size || *size < needed) {
        if (size)
            *size = needed;
        return qlstatus::kExportBadArgument;
    }
    buffer[0] = 0xFF;
    buffer[1] = 0xE1;
    qlStoreBE16(buffer + 2, static_cast<uint16_t>(L + 2));
    std::memcpy(buffer + 4, exif.data, static_cast<size_t>(L));
    // Without sizeOnSuccess the caller's size keeps the capacity passed in, which may be larger
    // than the segment.
    if (sizeOnSuccess)
        *size = needed;
    return 0;
}

PANOQUILT_EXPORT int32_t qlParseGetPropertyData(qllStream* file, uint16_t propertyId, uint32_t* size,
                                                uint8_t* buffer)
{
    // The id is checked before any parsing, so an unsupported one never touches the stream.
    if (propertyId != kPropertyData)
        return kUnsupportedId;
    qlPropertyRun run;
    if (const int32_t s = run.parse(file))
        return s;
    qlExifBufferScope exif;
    if (const int32_t s = run.buildExif(&exif.buffer))
        return s;
    return qlPutExifSegment(exif.buffer, size, buffer, false);
}

namespace {

// Both JPEG information exports: hooks, open with mode 1, the walk, the close.
template <typename Walk>
int32_t jpegInfo(qllStream* file, Walk walk)
{
    if (!qlHasReadHooks(file))
        return qlstatus::kExportBadArgument;
    qlFileSession session(file);
    if (const int32_t s = session.open())
        return s;
    qlClientAdapter adapter;
    qlParserStreamOnClient(file, &adapter);
    // The session is closed whether the walk succeeded or not; close receives the walk's status
    // and supplies the final result.
    return session.close(qlMapStatus(walk(&adapter.stream)));
}

}  // namespace

PANOQUILT_EXPORT int32_t QLParseGetJPEGInfo(qllStream* file, qlJpegBasicInfo* out)
{
    if (out)
        std::memset(out, 0, sizeof *out);
    return jpegInfo(file, [&](qlParserStream* stream) {
        qlJpegInfo info{};
        const qlInternalStatus s = qlGetJpegInfo(stream, &info);
        // A walk that succeeds without finding a frame still returns success, and the record stays
        // all zero.
        if (s == 0 && info.found && out)
            *out = qlJpegBasicInfo{info.width, info.height, info.components, info.sampling};
        return s;
    });
}

PANOQUILT_EXPORT int32_t QLParseGetJPEGInfoEx(qllStream* file, qlJpegInfoEx* out)
{
    if (!out)
        return qlstatus::kExportBadArgument;
    std::memset(out, 0, sizeof *out);
    return jpegInfo(file, [&](qlParserStream* stream) { return qlGetJpegInfoEx(stream, out); });
}

time_t qlParseExifDateTime(const char* text, size_t length)
{
    // The cursor is shared by all fields, so they must be read in text order. "2024:03:05
    // 14:07:09" gives tm_year 124, tm_mon 2, tm_mday 5, then 14, 7 and 9.
    size_t at = 0;
    // Reads decimal digits up to the separator (at most `limit` characters) and steps over it.
    const auto field = [&](char separator, size_t limit) {
        int value = 0;
        size_t taken = 0;
        // Characters that are not digits add nothing but count toward the limit, so " 5" reads as
        // 5.
        while (at < length && text[at] && text[at] != separator && taken < limit) {
            if (text[at] >= '0' && text[at] <= '9')
                value = value * 10 + (text[at] - '0');
            ++at;
            ++taken;
        }
        // Skips what the limit cut off, so the next field starts in the right place: a year of
        // "20245:" reads as 2024 and the 5 is dropped.
        while (at < length && text[at] && text[at] != separator)
            ++at;
        if (at < length && text[at] == separator)
            ++at;
        return value;
    };
    std::tm tm{};
    tm.tm_year = field(':', 4) - 1900;
    tm.tm_mon = field(':', 8) - 1;
    tm.tm_mday = field(' ', 8);
    tm.tm_hour = field(':', 8);
    tm.tm_min = field(':', 8);
    tm.tm_sec = field('\0', 2);
    // A negative value lets mktime work out whether daylight saving time applies on that date.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

namespace {

constexpr uint32_t kTimeStampKey = 0x1100180E;
constexpr uint32_t kDateKeys[] = {0x01020132, 0x01129003, 0x01129004};

struct Key {
    uint16_t tag;
    uint16_t type;
    uint8_t place;
    uint8_t conversion;
};

// Unpacks a key: the low 16 bits are the tag, followed by four bits each for type, place and
// conversion. 0x01129003 gives tag 0x9003, type 2, place 1 and conversion 1. The top four bits are
// dropped here but still count where whole keys are compared.
Key keyOf(uint32_t key)
{
    return {static_cast<uint16_t>(key), static_cast<uint16_t>(key >> 16 & 0xF), static_cast<uint8_t>(key >> 20 & 0xF),
            static_cast<uint8_t>(key >> 24 & 0xF)};
}

// One record of a heap by place; the bytes or the exported status.
int32_t heapValue(const qlPropHeapObject& heap, uint32_t key, std::vector<uint8_t>* value)
{
    const Key k = keyOf(key);
    // The place indexes this table of up to two nested heaps to enter before the record is looked
    // up; zero means no further level. Place 4 enters 0x2807 and then 0x3004. The key's type bits
    // play no part in a heap lookup.
    static constexpr uint16_t kPlaces[][2] = {{0, 0}, {0x3002, 0}, {0x2804, 0}, {0x2807, 0}, {0x2807, 0x3004},
                                              {0x300B, 0}};
    if (k.place >= std::size(kPlaces))
        return qlstatus::kExportNoShootingInfo;
    OwnedBlock copy;
    std::vector<qlHeapRequest> list;
    size_t depth = 0;
    for (const uint16_t sub : kPlaces[k.place])
        if (sub) {
            list.push_back({sub, 0, nullptr, 0});
            ++depth;
        }
    const size_t at = list.size();
    list.push_back({k.tag, 0, &copy.data, 0});
    // Each level opened needs its own end entry, plus one for the outermost list. Place 4 has
    // depth 2 and so gets three.
    for (size_t i = 0; i <= depth; ++i)
        list.push_back({0, 0, nullptr, 0});
    if (const int32_t s = qlParseHeapObject(heap, list.data()))
        return s;
    if (!list[at].found || !copy.data)
        return qlstatus::kExportNoShootingInfo;
    const auto* bytes = static_cast<const uint8_t*>(copy.data);
    const uint32_t length = list[at].size;
    if (k.conversion == 0) {
        value->assign(bytes, bytes + length);
        return 0;
    }
    // The only heap conversion is for the time stamp key, and it needs two 4-byte values.
    if (key != kTimeStampKey || length < 8)
        return qlstatus::kExportNoShootingInfo;
    int32_t time = 0, zone = 0;
    std::memcpy(&time, bytes, 4);
    std::memcpy(&zone, bytes + 4, 4);
    // The second value is subtracted in 64 bits and a negative result becomes 0: 10000 with 3600
    // gives 6400, while 1000 with 3600 gives 0.
    const int64_t t = int64_t(time) - zone;
    const auto v = static_cast<uint32_t>(t < 0 ? 0 : t);
    value->resize(4);
    std::memcpy(value->data(), &v, 4);
    return 0;
}

// A request list read from the Exif block (JPEG) or the TIFF file.
struct ExifSource {
    qlExifPropBuffer* buffer;
    qlParserStream* stream;
    uint8_t order;
    uint32_t ifd0;

    int32_t read(qlExifPropRequest* list) const
    {
        // A JPEG's properties are read from its Exif block in memory; without a buffer the list is
        // run against the stream from the first directory.
        return buffer ? qlParseExifProperty(buffer, list) : qlReadIfdPropertiesFromStream(stream, ifd0, order, list);
    }
    int32_t readMakerNote(uint32_t offset, uint32_t length, qlExifPropRequest* list) const
    {
        if (!buffer)
            return qlReadExifPropertiesInStream(stream, offset, length, order, list);
        // The buffer's directory offset points at the maker note only for this read. It is
        // restored even when the read fails, so later reads start from the main directory again.
        const uint32_t saved = buffer->ifd0Offset;
        buffer->ifd0Offset = offset;
        const int32_t s = qlReadExifProperties(buffer, list, offset, length);
        buffer->ifd0Offset = saved;
        return s;
    }
};

int32_t exifValue(const ExifSource& source, uint32_t key, std::vector<uint8_t>* value)
{
    const Key k = keyOf(key);
    // Unlike the heap lookup, this one needs a type in the key. Places 0 to 4 are the first
    // directory, the Exif directory, the interoperability directory inside it, the next directory
    // and the maker note.
    if (k.type == 0 || k.place > 4)
        return qlstatus::kExportNoShootingInfo;
    OwnedBlock block;
    qlExifPropRequest read = qlExifRead(k.tag, k.type, 0);
    read.data = &block.data;
    const qlExifPropRequest end = qlExifKind(QL_EXIF_END);
    int32_t s = 0;
    qlExifPropRequest* got = nullptr;
    std::vector<qlExifPropRequest> list;
    if (k.place == 4) {
        uint8_t make[64] = {};
        // The maker note takes two passes. The first reads the make and locates tag 37500; the
        // second reads the wanted tag inside the note, and only if the make matches.
        qlExifPropRequest locate[] = {qlExifRead(271, qltiff::kAscii, sizeof make), qlExifKind(QL_EXIF_ENTER_SUB_IFD, 34665),
                                      qlExifPropRequest{QL_EXIF_LOCATE, 37500, 0, 0, nullptr, 0, 0}, end};
        locate[0].data = make;
        if ((s = source.read(locate)) != 0)
            return s;
        if (!locate[0].found || !locate[2].found || !qlIsMakerNameExactly(make, locate[0].capacity))
            return qlstatus::kExportNoShootingInfo;
        list = {read, end};
        // For a locate request the result's data field carries an offset rather than a pointer,
        // and capacity carries the length.
        s = source.readMakerNote(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(locate[2].data)),
                                 locate[2].capacity, list.data());
    } else {
        if (k.place == 1 || k.place == 2)
            list.push_back(qlExifKind(QL_EXIF_ENTER_SUB_IFD, 34665));
        if (k.place == 2)
            list.push_back(qlExifKind(QL_EXIF_ENTER_SUB_IFD, 40965));
        if (k.place == 3)
            list.push_back(qlExifKind(QL_EXIF_NEXT_IFD));
        list.push_back(read);
        list.push_back(end);
        s = source.read(list.data());
    }
    if (s != 0)
        return s;
    // Both branches end the list with the wanted read and the end mark, so the result is second
    // from last. It must be taken from the list, because the list holds a copy and the local
    // request is never updated.
    got = &list[list.size() - 2];
    if (!got->found || !block.data)
        return qlstatus::kExportNoShootingInfo;
    const auto* bytes = static_cast<const uint8_t*>(block.data);
    if (k.conversion == 0) {
        value->assign(bytes, bytes + got->capacity);
        return 0;
    }
    // Only the three listed date keys can be converted, and the whole key must match. Other
    // conversions are refused rather than returned raw.
    if (k.conversion != 1 || std::find(std::begin(kDateKeys), std::end(kDateKeys), key) == std::end(kDateKeys))
        return qlstatus::kExportNoShootingInfo;
    const auto t = static_cast<int32_t>(qlParseExifDateTime(reinterpret_cast<const char*>(bytes), got->capacity));
    value->resize(4);
    std::memcpy(value->data(), &t, 4);
    return 0;
}

int32_t writeValue(qllStream* out, const std::vector<uint8_t>& value)
{
    uint32_t err = 0;
    QllStream_Open(out, 3, &err);
    if (err)
        return static_cast<int32_t>(err);
    // Once the open has succeeded the stream is closed even if the write fails, and the write's
    // error is reported ahead of the close's.
    QllStream_WriteFull(out, value.data(), static_cast<uint32_t>(value.size()), qlstatus::kExportBase, &err);
    uint32_t closeErr = 0;
    QllStream_Close(out, &closeErr);
    return static_cast<int32_t>(err ? err : closeErr);
}

}  // namespace

PANOQUILT_EXPORT int32_t QLParseGetSingleProperty(qllStream* file, uint8_t* kind, uint32_t key, qllStream* out)
{
    if (!file || !out || !qlHasReadHooks(file))
        return qlstatus::kExportBadArgument;
    return qlRunOnOpenedStream(file, 1, [&](qlClientAdapter& adapter) {
        int32_t status = 0;
        qlDetection d;
        const qlInternalStatus detected = d.run(&adapter.stream);
        // The kind is reported even when the property lookup fails later, and is set to 0 when
        // detection fails.
        if (kind)
            *kind = detected == 0 ? qlPublicKindOf(d.kind) : 0;
        std::vector<uint8_t> value;
        if (detected != 0) {
            status = qlDetection::exported(adapter, detected);
        } else if (d.kind == qlkind::kTiffRaw || d.kind == qlkind::kHeapJpeg || d.kind == qlkind::kHeapFile) {
            status = heapValue(d.heap, key, &value);
        } else if (d.kind == qlkind::kExifJpeg || d.kind == qlkind::kExifTiff) {
            const bool jpeg = d.kind == qlkind::kExifJpeg;
            // The null buffer is what makes the source read a TIFF from the stream; byte order and
            // directory offset come from detection in both cases.
            const ExifSource source{jpeg ? &d.exif : nullptr, &adapter.stream, d.exif.byteOrder, d.exif.ifd0Offset};
            status = exifValue(source, key, &value);
        } else {
            status = qlstatus::kExportBadFormat;
        }
        // A lookup can fail because the client's stream failed, and then the client's own code is
        // the one to return.
        if (status != 0 && adapter.clientStatus)
            status = adapter.clientStatus;
        if (status == 0)
            status = writeValue(out, value);
        return status;
    });
}
