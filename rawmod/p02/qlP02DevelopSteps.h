// The develop steps this module does its own way: the tables it rebuilds before every develop,
// the translation of the caller's block, and the request set-up.
#pragma once

#include <stdint.h>

#include "module/qlcRawInfo.h"
#include "qlDevelopSteps.h"
#include "qlP02DevelopInfo.h"

namespace p02 {

// What a RAW object of the module keeps for its stages beside the framework's fields: the
// tuning bytes of the file's develop record, copied anew for every develop.
struct qlP02State : qlModuleState {
    uint8_t imageProcParams[kImageProcParamsBytes] = {};
};

// The module's develop table into the RAW object's context: the reference module's built-in
// table of its codec with table id 312, byte for byte. Always 0.
int32_t qlMakeDevelopTable(qlcRawInfo& raw);

// The first step of every develop: the develop table and the tuning copy, rebuilt whatever the
// file's own table says (the module does not compare them). Always 0, or 3 without memory.
int32_t qlPrepareDevelopTables(qlcRawInfo& raw);

// qlcRawInfo::SetDevelopRequest of this module; always 0.
int32_t qlSetDevelopRequest(qlcRawInfo& raw, int32_t mode, qlcDevelopParams* block, qlcDevelopRequest* request,
                            qllStream* out);

extern const qlDevelopSteps kDevelopSteps;

}  // namespace p02
