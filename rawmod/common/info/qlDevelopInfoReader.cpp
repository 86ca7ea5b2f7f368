#include "info/qlDevelopInfoReader.h"

#include <cstring>
#include <string>

#include "bundle/Bundle.h"

namespace {

struct RequestTemplate {
    uint16_t tag;
    uint32_t capacity;
    ptrdiff_t slot;  // offset of the destination slot; -1 for entries that open or end a sub-heap
};

#define QL_SLOT(field) static_cast<ptrdiff_t>(offsetof(qlVKFdevelopInfo, field))

constexpr RequestTemplate kRequests[QL_DEVELOP_INFO_REQUESTS] = {
    {0x1803, 8, QL_SLOT(version)},
    {0x1810, 28, QL_SLOT(image)},
    {0x100a, 2, QL_SLOT(r100a)},
    {0x3003, 0, -1},
    {0x1814, 4, QL_SLOT(r1814)},
    {0, 0, -1},
    {0x2807, 0, -1},
    {0x080a, 64, QL_SLOT(makerModel)},
    {0x3004, 0, -1},
    {0x180b, 4, QL_SLOT(r180b)},
    {0, 0, -1},
    {0, 0, -1},
    {0x300b, 0, -1},
    {0x1028, 8, QL_SLOT(r1028)},
    {0x102c, 256, QL_SLOT(r102c)},
    {0x0032, QL_WB_BLOCK_BYTES, QL_SLOT(wbBlock)},
    {0x0041, 256, QL_SLOT(cameraInfo)},
    {0x1029, 8, QL_SLOT(r1029)},
    {0x102a, 66, QL_SLOT(shot)},
    {0x102d, 92, QL_SLOT(cameraSettings)},
    {0x1030, 118, QL_SLOT(r1030)},
    {0x1834, 4, QL_SLOT(codecId)},
    {0x1031, 34, QL_SLOT(sensor)},
    {0x1835, 16, QL_SLOT(decoder)},
    {0x0036, QL_DEVELOP_TABLE_BYTES, QL_SLOT(developTable)},
    {0, 0, -1},
    {0, 0, -1},
};

#undef QL_SLOT

}  // namespace

void qlSetDevelopInfoRequests(qlHeapRequest* list, qlVKFdevelopInfo* info)
{
    auto* base = reinterpret_cast<uint8_t*>(info);
    for (int i = 0; i < QL_DEVELOP_INFO_REQUESTS; ++i) {
        const RequestTemplate& t = kRequests[i];
        list[i].type = t.tag;
        list[i].found = 1;
        list[i].destination = t.slot >= 0 ? base + t.slot : nullptr;
        list[i].size = t.capacity;
    }
}

int32_t qlFindParseLibrary(const void* ownAddress, qlParseCalls* calls)
{
    platform::Bundle own;
    if (platform::Bundle::OwnBundle(ownAddress, own) != 0)
        return QL_RAW_MISSING;
    const std::string& folder = own.Info().folder;
    const size_t slash = folder.find_last_of('/');
    if (slash == std::string::npos)
        return QL_RAW_MISSING;
    platform::Bundle parse;
    if (platform::Bundle::OpenAtPath(folder.substr(0, slash) + "/parselib.bundle", parse) != 0 || parse.Load() != 0)
        return QL_RAW_MISSING;
    qlParseCalls found{};
    found.getPropHeapObject =
        reinterpret_cast<decltype(found.getPropHeapObject)>(parse.GetFunction("qlParseGetPropHeapObject"));
    found.parseHeapObject = reinterpret_cast<decltype(found.parseHeapObject)>(parse.GetFunction("qlParseHeapObject"));
    found.freeHeapObject =
        reinterpret_cast<decltype(found.freeHeapObject)>(parse.GetFunction("qlParseFreeHeapObject"));
    if (!found.getPropHeapObject || !found.parseHeapObject || !found.freeHeapObject)
        return QL_RAW_MISSING;
    *calls = found;
    return 0;
}

int32_t qlReadVKFdevelopInfo(const qlParseCalls& calls, qllStream* rawFile, qlVKFdevelopInfo* info)
{
    std::memset(info, 0, sizeof *info);
    uint8_t kind = 0;
    qlPropHeapObject heap{};
    qlSofInfo sof{};
    qlJfifInfo jfif{};
    qlTiffRawInfo tiffRaw{};
    if (const int32_t s = calls.getPropHeapObject(rawFile, &kind, &heap, &sof, &jfif, &tiffRaw))
        return s;
    // Only a heap file carries develop information; any other heap is given back once, unread.
    if (kind != 1) {
        calls.freeHeapObject(heap);
        return QL_RAW_UNSUPPORTED;
    }
    qlHeapRequest list[QL_DEVELOP_INFO_REQUESTS];
    qlSetDevelopInfoRequests(list, info);
    const int32_t status = calls.parseHeapObject(heap, list);
    calls.freeHeapObject(heap);
    return status;
}
