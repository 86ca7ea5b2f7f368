/*
 * Fills a qlVK2developInfo record from an open raw file through two functions looked up in the
 * parse library. A constant list of directory moves and tag reads is bound to one record by
 * turning its offsets into pointers, and the library then works through the list from IFD0.
 * qlFindVK2ParseCalls has to succeed before qlReadVK2developInfo can be given its calls. A
 * separate layout table tells the framework where in the same record its own inputs lie.
 */
#include "qlEC223DevelopInfo.h"

#include <cstring>

#include "bundle/Bundle.h"
#include "info/qlDevelopInfoReader.h"
#include "qlRawModStatus.h"

namespace ec223 {

namespace {

#define QL_AT(field) int32_t(offsetof(qlVK2developInfo, field))

// Holds offsets rather than pointers, which lets one constant table serve every record. Capacities
// are in bytes: 66 for the 33 shorts of shotInfo.
struct TagRequest {
    uint16_t operation;
    uint16_t tag;
    uint16_t type;
    uint32_t capacity;
    int32_t offset;  // -1: the entry has no destination
};

constexpr uint16_t kByte = 1, kShort = 3, kLong = 4;

// The order matters, because a read applies to the directory the earlier moves have reached. Tags
// 0x0103, 0x0111 and 0x0117 appear twice, and only their place after the second or third NEXT_IFD
// separates the stored image's fields from the sensor strip's.
constexpr TagRequest kTemplate[QL_VK2_TAG_REQUESTS] = {
    {QL_EXIF_READ, 0x0112, kShort, 2, QL_AT(orientation)},
    {QL_EXIF_ENTER_SUB_IFD, 0x8769, 0, 0, -1},
    {QL_EXIF_READ, 0x8827, kShort, 2, QL_AT(isoSpeed)},
    {QL_EXIF_ENTER_SUB_IFD, 0x927C, 0, 0, -1},
    {QL_EXIF_READ, 0x0010, kLong, 4, QL_AT(modelId)},
    {QL_EXIF_READ, 0x0029, kByte, 692, QL_AT(wbData)},
    {QL_EXIF_READ, 0x002A, kByte, 11348, QL_AT(tuningA)},
    {QL_EXIF_READ, 0x002B, kByte, 640, QL_AT(tuningB)},
    {QL_EXIF_READ, 0x002C, kByte, 7464, QL_AT(tuningC)},
    {QL_EXIF_READ, 0x00E0, kShort, 34, QL_AT(sensorLayout)},
    {QL_EXIF_READ, 0x0004, kShort, 66, QL_AT(shotInfo)},
    {QL_EXIF_READ, 0x0001, kShort, 92, QL_AT(cameraSettings)},
    {QL_EXIF_READ, 0x001D, kShort, 32, QL_AT(block1D)},
    {QL_EXIF_READ, 0x0027, kShort, 6, QL_AT(block27)},
    {QL_EXIF_LEAVE_SUB_IFD, 0, 0, 0, -1},
    {QL_EXIF_LEAVE_SUB_IFD, 0, 0, 0, -1},
    {QL_EXIF_NEXT_IFD, 0, 0, 0, -1},  // IFD1
    {QL_EXIF_NEXT_IFD, 0, 0, 0, -1},  // IFD2
    {QL_EXIF_READ, 0x0100, kShort, 2, QL_AT(ifd2Width)},
    {QL_EXIF_READ, 0x0101, kShort, 2, QL_AT(ifd2Height)},
    {QL_EXIF_READ, 0x0102, kShort, 6, QL_AT(ifd2BitsPerSample)},
    {QL_EXIF_READ, 0x0103, kShort, 2, QL_AT(ifd2Compression)},
    {QL_EXIF_READ, 0x0111, kLong, 4, QL_AT(ifd2StripOffset)},
    {QL_EXIF_READ, 0x0115, kShort, 2, QL_AT(ifd2SamplesPerPixel)},
    {QL_EXIF_READ, 0x0116, kShort, 2, QL_AT(ifd2RowsPerStrip)},
    {QL_EXIF_READ, 0x0117, kLong, 4, QL_AT(ifd2StripByteCount)},
    {QL_EXIF_READ, 0xC5D9, kLong, 4, QL_AT(ifd2TagC5D9)},
    {QL_EXIF_NEXT_IFD, 0, 0, 0, -1},  // IFD3
    {QL_EXIF_READ, 0x0103, kShort, 2, QL_AT(rawCompression)},
    {QL_EXIF_READ, 0x0111, kLong, 4, QL_AT(rawStripOffset)},
    {QL_EXIF_READ, 0x0117, kLong, 4, QL_AT(rawStripByteCount)},
    {QL_EXIF_READ, 0xC5D6, kLong, 4, QL_AT(rawTagC5D6)},
    {QL_EXIF_READ, 0xC5E0, kLong, 4, QL_AT(rawTagC5E0)},
    {QL_EXIF_READ, 0xC640, kShort, 6, QL_AT(rawSlices)},
    {QL_EXIF_END, 0, 0, 0, -1},
};

// Every destination lies inside the record.
constexpr bool templateFits()
{
    // Moves carry -1 and are skipped. For rawSlices, 20432 + 6 = 20438 stays within the 20440
    // bytes. Only the record's end is tested, so keeping a capacity within its own field is up to
    // the table.
    for (const TagRequest& t : kTemplate)
        if (t.offset >= 0 && uint32_t(t.offset) + t.capacity > sizeof(qlVK2developInfo))
            return false;
    return true;
}
static_assert(templateFits(), "a tag request reaches past the develop information");

}  // namespace

qlExifPropRequest* qlSetVK2TagRequests(qlExifPropRequest* table, qlVK2developInfo* info)
{
    auto* base = reinterpret_cast<uint8_t*>(info);
    for (size_t i = 0; i < QL_VK2_TAG_REQUESTS; ++i) {
        const TagRequest& t = kTemplate[i];
        qlExifPropRequest& r = table[i];
        r = qlExifPropRequest{};
        r.kind = t.operation;
        r.tag = t.tag;
        r.type = t.type;
        // A move gets a null destination; a read points into info, which must therefore outlive
        // the use of the table.
        r.data = t.offset >= 0 ? base + t.offset : nullptr;
        r.capacity = t.capacity;
    }
    return table;
}

int32_t qlFindVK2ParseCalls(const void* ownAddress, qlVK2ParseCalls* calls)
{
    platform::Bundle parse;
    if (const int32_t s = qlOpenParseLibrary(ownAddress, parse))
        return s;
    // The caller's struct is written only when both functions are found, so a failure leaves it
    // unchanged.
    qlVK2ParseCalls found{};
    found.getBaseInfo = reinterpret_cast<decltype(found.getBaseInfo)>(parse.GetFunction("qlParseGetVK2BaseInfo"));
    found.parseProperty = reinterpret_cast<decltype(found.parseProperty)>(parse.GetFunction("qlParseVK2Property"));
    if (!found.getBaseInfo || !found.parseProperty)
        return QL_RAW_MISSING;
    *calls = found;
    return 0;
}

int32_t qlReadVK2developInfo(const qlVK2ParseCalls& calls, qllStream* rawFile, qlVK2developInfo* info)
{
    // Zeroing first means that a field the library does not fill reads as 0.
    std::memset(info, 0, sizeof *info);
    qlVK2BaseInfo base{};
    uint8_t byteOrder = 0;
    // Only IFD0's offset is wanted: the request list moves along the chain itself.
    if (const int32_t s = calls.getBaseInfo(rawFile, &base, &byteOrder, 0))
        return s;
    qlExifPropRequest table[QL_VK2_TAG_REQUESTS];
    return calls.parseProperty(rawFile, base.ifdOffset[0], byteOrder, qlSetVK2TagRequests(table, info));
}

// The decoder entry relies on rawStripOffset, rawStripByteCount, rawTagC5D6 and rawTagC5E0 lying
// next to each other, at 20416, 20420, 20424 and 20428; no field may be put between them.
const qlDevelopInfoLayout kDevelopInfoLayout = {
    .recordBytes = sizeof(qlVK2developInfo),
    .requests = {},
    .codecId = QL_AT(modelId),
    .sensor = QL_AT(sensorLayout),
    .decoder = QL_AT(rawStripOffset),  // strip offset and length, then the two words after them
    .ambient = {},
    .shot = {QL_AT(shotInfo), sizeof(qlVK2developInfo::shotInfo)},
    .cameraSettings = {QL_AT(cameraSettings), sizeof(qlVK2developInfo::cameraSettings)},
    .whiteSample = {},
    .cameraInfo = {},
    .wbBlock = {},
    .developTable = {},
    .slices = QL_AT(rawSlices),
};

#undef QL_AT

}  // namespace ec223
