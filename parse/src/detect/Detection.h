// One detection of a client's file and every record it fills, freed when the scope ends.
#pragma once

#include <cstring>

#include "detect/FileDetection.h"
#include "stream/ParserStream.h"

struct qlDetection {
    uint16_t kind = qlkind::kNone;
    qlPropHeapObject heap{};
    qlExifPropBuffer exif{};
    qlSofInfo sof{};
    qlJfifInfo jfif{};
    qlTiffRawInfo raw{};
    qlOutputInfo payloads{};
    qlJfifInfo heapSegment{};  // the heap APP0's own segment, for the property writer

    qlDetection() = default;
    qlDetection(const qlDetection&) = delete;
    qlDetection& operator=(const qlDetection&) = delete;
    ~qlDetection() { qlFreeDetection(&heap, &exif, &payloads); }

    qlInternalStatus run(qlParserStream* stream)
    {
        return qlDetectFile(stream, &kind, &heap, &exif, &sof, &jfif, &raw, &payloads, &heapSegment);
    }
    // The exported status of a detection on a client adapter: the client's own status first.
    static int32_t exported(const qlClientAdapter& adapter, qlInternalStatus s)
    {
        if (adapter.clientStatus)
            return adapter.clientStatus;
        return qlMapStatus(s);
    }
    // Hands the heap descriptor to the caller, who frees it.
    qlPropHeapObject takeHeap()
    {
        const qlPropHeapObject h = heap;
        std::memset(&heap, 0, sizeof heap);
        return h;
    }
};
