// The module interface every RAW module offers, written once: creating a RAW object from a
// file's stream, disposing it, giving it a new stream, shrinking it while idle, developing it.
#pragma once

#include <stdint.h>

#include "develop/qlDevelopRequest.h"
#include "module/qlcRawInfo.h"
#include "qlRawModProfile.h"
#include "qllStream.h"

// Reads the develop information from an open file stream (the module's qlGetVKFdevelopInfo).
using qlDevelopInfoReader = int32_t (*)(qllStream* rawFile, qlVKFdevelopInfo* info);

int32_t qlCreateRawObject(const qlRawModProfile& profile, qlDevelopInfoReader reader, qllStream* rawFile,
                          qlcRawInfo** out);
int32_t qlDisposeRawObject(qlcRawInfo* raw);
int32_t qlReplaceStreamOfRaw(qlcRawInfo* raw, qllStream* newSource);
int32_t qlUnFocusRawObject(qlcRawInfo* raw);
int32_t qlDevelopRawObject(qlcRawInfo* raw, uint32_t mode, qlcDevelopRequest request, uint8_t outputKind,
                           qlcDevelopParams* params, qllStream* out);
