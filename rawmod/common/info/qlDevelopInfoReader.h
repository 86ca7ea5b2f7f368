// Reading the develop information of a VKF file through the parse library: the module does not
// walk the heap itself, it hands the parse library its list of records to copy into the slots
// of its own record (the layout's request template).
#pragma once

#include "bundle/Bundle.h"
#include "qlDevelopInfoLayout.h"
#include "qlParseRecords.h"
#include "qlRawModStatus.h"
#include "qllStream.h"

// The three functions of the parse library that the reader calls.
struct qlParseCalls {
    int32_t (*getPropHeapObject)(qllStream* file, uint8_t* kind, qlPropHeapObject* heap, qlSofInfo* sof,
                                 qlJfifInfo* jfif, qlTiffRawInfo* tiffRaw);
    int32_t (*parseHeapObject)(qlPropHeapObject heap, qlHeapRequest* list);
    int32_t (*freeHeapObject)(qlPropHeapObject heap);
};

// The most entries a request template may have.
enum { QL_MOST_DEVELOP_INFO_REQUESTS = 64 };

// Copies the layout's request template into list (room for as many entries) and points its
// destinations at the slots of record; 7 when a template entry does not fit the record.
int32_t qlSetDevelopInfoRequests(qlHeapRequest* list, const qlDevelopInfoLayout& layout, void* record);

// Opens and loads parselib.bundle from the folder that holds the code at ownAddress (the
// module's own bundle folder's parent); 98 when it is not there or does not load. A module
// whose files are of another kind resolves its own calls from it.
int32_t qlOpenParseLibrary(const void* ownAddress, platform::Bundle& parse);

// Loads parselib.bundle from the folder that holds the code at ownAddress (the module's own
// bundle folder's parent) and resolves the three calls; 98 when any of that fails.
int32_t qlFindParseLibrary(const void* ownAddress, qlParseCalls* calls);

// Clears the record (layout.recordBytes) and has the parse library fill it from the already
// opened file stream.
int32_t qlReadDevelopInfo(const qlParseCalls& calls, const qlDevelopInfoLayout& layout, qllStream* rawFile,
                          void* record);
