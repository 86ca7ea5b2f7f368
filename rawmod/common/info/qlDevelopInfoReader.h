// Reading the develop information of a VKF file through the parse library: the module does not
// walk the heap itself, it hands the parse library a fixed list of records to copy into the
// slots of qlVKFdevelopInfo.
#pragma once

#include "qlParseRecords.h"
#include "qlRawModStatus.h"
#include "qlVKFdevelopInfo.h"
#include "qllStream.h"

// The three functions of the parse library that the reader calls.
struct qlParseCalls {
    int32_t (*getPropHeapObject)(qllStream* file, uint8_t* kind, qlPropHeapObject* heap, qlSofInfo* sof,
                                 qlJfifInfo* jfif, qlTiffRawInfo* tiffRaw);
    int32_t (*parseHeapObject)(qlPropHeapObject heap, qlHeapRequest* list);
    int32_t (*freeHeapObject)(qlPropHeapObject heap);
};

enum { QL_DEVELOP_INFO_REQUESTS = 27 };

// Copies the request template into list and points its destinations at the slots of info.
void qlSetDevelopInfoRequests(qlHeapRequest* list, qlVKFdevelopInfo* info);

// Loads parselib.bundle from the folder that holds the code at ownAddress (the module's own
// bundle folder's parent) and resolves the three calls; 98 when any of that fails.
int32_t qlFindParseLibrary(const void* ownAddress, qlParseCalls* calls);

// Clears info and has the parse library fill it from the already opened file stream.
int32_t qlReadVKFdevelopInfo(const qlParseCalls& calls, qllStream* rawFile, qlVKFdevelopInfo* info);
