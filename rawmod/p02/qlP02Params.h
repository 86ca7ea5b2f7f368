// The develop library hands this module its parameter block in a 484-byte form of its own; the
// module works on the 306-byte block of the framework. Both directions are tables of fields.
#pragma once

#include <stdint.h>

#include "qlDevelopRecords.h"

namespace p02 {

enum { kCallerBlockBytes = 484 };

// The caller's block (null when none was given) into the working block, which starts all zero.
void qlTakeCallerParams(const qlcDevelopParams* given, qlcDevelopParams& block);
// The working block's white-balance result back into the caller's block.
void qlGiveCallerResult(const qlcDevelopParams& block, qlcDevelopParams& given);

}  // namespace p02
