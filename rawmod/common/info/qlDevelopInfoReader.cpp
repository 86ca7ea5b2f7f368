/*
 * Fills a module's record by lending its slots to the parse library as copy destinations. The
 * library is found from a code address inside the module's bundle, its three calls are resolved by
 * name, and the file is then opened as a heap, parsed against the request list and released. Each
 * step hands a nonzero status straight back, so later steps run only after success.
 */
#include "info/qlDevelopInfoReader.h"

#include <cstring>
#include <string>

#include "bundle/Bundle.h"
#include "qlRawModEntry.h"

int32_t qlSetDevelopInfoRequests(qlHeapRequest* list, const qlDevelopInfoLayout& layout, void* record)
{
    auto* base = static_cast<uint8_t*>(record);
    for (size_t i = 0; i < layout.requests.size(); ++i) {
        const qlInfoRequest& t = layout.requests[i];
        // The parse library copies up to the capacity: the slot must hold that much.
        if (t.offset >= 0 && (uint64_t(t.offset) + t.capacity > layout.recordBytes))
            return QL_RAW_UNSUPPORTED;
        list[i].type = t.tag;
        list[i].found = 1;
        // A negative offset marks an entry without a slot, such as the level marks of the standard
        // template, and gets no destination.
        list[i].destination = t.offset >= 0 ? base + t.offset : nullptr;
        list[i].size = t.capacity;
    }
    return 0;
}

int32_t qlOpenParseLibrary(const void* ownAddress, platform::Bundle& parse)
{
    platform::Bundle own;
    if (platform::Bundle::OwnBundle(ownAddress, own) != 0)
        return QL_RAW_MISSING;
    const std::string& folder = own.Info().folder;
    const size_t slash = folder.find_last_of('/');
    if (slash == std::string::npos)
        return QL_RAW_MISSING;
    // The last path component is swapped for the library's name: /a/mods/x.bundle leads to
    // /a/mods/parselib.bundle.
    if (platform::Bundle::OpenAtPath(folder.substr(0, slash) + "/parselib.bundle", parse) != 0 || parse.Load() != 0)
        return QL_RAW_MISSING;
    return 0;
}

int32_t qlFindParseLibrary(const void* ownAddress, qlParseCalls* calls)
{
    platform::Bundle parse;
    if (const int32_t s = qlOpenParseLibrary(ownAddress, parse))
        return s;
    qlParseCalls found{};
    found.getPropHeapObject =
        reinterpret_cast<decltype(found.getPropHeapObject)>(parse.GetFunction("qlParseGetPropHeapObject"));
    found.parseHeapObject = reinterpret_cast<decltype(found.parseHeapObject)>(parse.GetFunction("qlParseHeapObject"));
    found.freeHeapObject =
        reinterpret_cast<decltype(found.freeHeapObject)>(parse.GetFunction("qlParseFreeHeapObject"));
    // The caller's struct is written only once all three calls are resolved, so a failure leaves
    // it as it was.
    if (!found.getPropHeapObject || !found.parseHeapObject || !found.freeHeapObject)
        return QL_RAW_MISSING;
    *calls = found;
    return 0;
}

int32_t qlReadDevelopInfo(const qlParseCalls& calls, const qlDevelopInfoLayout& layout, qllStream* rawFile,
                          void* record)
{
    // Cleared before anything can fail, so that slots the library does not write read as zero.
    std::memset(record, 0, layout.recordBytes);
    // Bounds the fixed array below; the standard template needs 26 to 28 entries.
    if (layout.requests.size() > QL_MOST_DEVELOP_INFO_REQUESTS)
        return QL_RAW_UNSUPPORTED;
    uint8_t kind = 0;
    qlPropHeapObject heap{};
    qlSofInfo sof{};
    qlJfifInfo jfif{};
    qlTiffRawInfo tiffRaw{};
    // Once this call has succeeded, every way out must free the heap exactly once.
    if (const int32_t s = calls.getPropHeapObject(rawFile, &kind, &heap, &sof, &jfif, &tiffRaw))
        return s;
    // Only a heap file carries develop information; any other heap is given back once, unread.
    if (kind != 1) {
        calls.freeHeapObject(heap);
        return QL_RAW_UNSUPPORTED;
    }
    qlHeapRequest list[QL_MOST_DEVELOP_INFO_REQUESTS];
    if (const int32_t s = qlSetDevelopInfoRequests(list, layout, record)) {
        calls.freeHeapObject(heap);
        return s;
    }
    // The call receives no entry count, so the template itself has to mark where the list ends.
    const int32_t status = calls.parseHeapObject(heap, list);
    calls.freeHeapObject(heap);
    return status;
}

int32_t qlReadModuleDevelopInfo(const void* ownAddress, const qlDevelopInfoLayout& layout, qllStream* rawFile,
                                void* record)
{
    qlParseCalls calls{};
    // When the library is not found, the record is left untouched, not cleared.
    if (const int32_t s = qlFindParseLibrary(ownAddress, &calls))
        return s;
    return qlReadDevelopInfo(calls, layout, rawFile, record);
}
