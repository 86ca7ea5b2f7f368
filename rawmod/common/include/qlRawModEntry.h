// The framework's operations behind a module's exports: what a module folder's export file
// needs and nothing of the framework's inside.
#pragma once

#include <stdint.h>

#include "qlDevelopInfoLayout.h"
#include "qlDevelopRecords.h"
#include "qlRawModProfile.h"
#include "qllStream.h"

class qlcRawInfo;

// Reads the module's develop-information record (layout.recordBytes) from an open file stream:
// the module's exported reader, or a test's.
using qlDevelopInfoReader = int32_t (*)(qllStream* rawFile, const qlDevelopInfoLayout& layout, void* record);

int32_t qlCreateRawObject(const qlRawModProfile& profile, qlDevelopInfoReader reader, qllStream* rawFile,
                          qlcRawInfo** out);
int32_t qlDisposeRawObject(qlcRawInfo* raw);
int32_t qlReplaceStreamOfRaw(qlcRawInfo* raw, qllStream* newSource);
int32_t qlUnFocusRawObject(qlcRawInfo* raw);
int32_t qlDevelopRawObject(qlcRawInfo* raw, uint32_t mode, qlcDevelopRequest request, uint8_t outputKind,
                           qlcDevelopParams* params, qllStream* out);

// The develop-information reader of a module bundle: finds the parse library beside the bundle
// that holds the code at ownAddress and has it fill the record; 98 when it cannot be found.
int32_t qlReadModuleDevelopInfo(const void* ownAddress, const qlDevelopInfoLayout& layout, qllStream* rawFile,
                                void* record);
