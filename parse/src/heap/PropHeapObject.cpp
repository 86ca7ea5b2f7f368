// A camera file's heap as a property heap object.
#include "bundle/BundleExport.h"
#include "detect/Detection.h"
#include "qlParse.h"
#include "stream/ClientStream.h"
#include "stream/Status.h"

// Runs detection once and hands out its by-products. The sof, jfif and tiffRaw outputs are written
// even when detection fails, so the status decides whether they mean anything.
PANOQUILT_EXPORT int32_t qlParseGetPropHeapObject(qllStream* file, uint8_t* kind, qlPropHeapObject* heap,
                                                  qlSofInfo* sof, qlJfifInfo* jfif, qlTiffRawInfo* tiffRaw)
{
    if (!qlHasReadHooks(file) || !heap)
        return qlstatus::kExportBadArgument;
    qlClientAdapter adapter;
    qlParserStreamOnClient(file, &adapter);
    qlDetection d;
    const qlInternalStatus s = d.run(&adapter.stream);
    if (sof)
        *sof = d.sof;
    if (jfif)
        *jfif = d.jfif;
    if (tiffRaw)
        *tiffRaw = d.raw;
    // An error from the caller's own stream wins over detection's verdict, and kind is then left
    // unwritten.
    if (adapter.clientStatus)
        return adapter.clientStatus;
    uint8_t found = 0;
    int32_t status = qlMapStatus(s);
    if (s == 0) {
        switch (d.kind) {
        case qlkind::kTiffRaw:
            found = 3;
            break;
        case qlkind::kHeapJpeg:
            found = 2;
            break;
        case qlkind::kHeapFile:
            found = 1;
            break;
        default:
            status = qlstatus::kExportBadFormat;
            break;
        }
    }
    if (kind)
        *kind = found;
    // The heap is taken only on full success; on failure the caller's descriptor keeps its old
    // contents.
    if (status == 0)
        *heap = d.takeHeap();
    return status;
}
