// What the RAW modules answer to: the develop request and the five functions every module
// exports. Module objects are pointer-wide handles made by the module.
#pragma once

#include <cstdint>

#include "qlRawModuleExports.h"
#include "qllStream.h"

namespace devlib {

// The request kind is 2 from this library; the parameter block is this library's bytes, laid
// out as the modules' records have it.
using ModuleCreateFn = qlRawModCreateFn*;
using ModuleDevelopFn = qlRawModDevelopFn*;
using ModuleObjectFn = qlRawModObjectFn*;
using ModuleReplaceStreamFn = qlRawModReplaceStreamFn*;

}  // namespace devlib
