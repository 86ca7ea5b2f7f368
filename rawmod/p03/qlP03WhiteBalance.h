// The white-balance preparation of the EC119_121 module's develops: the setting is checked
// before anything is decoded, then the framework's preparation runs the module's library.
#pragma once

#include <stdint.h>

#include "module/qlcRawInfo.h"

namespace p03 {

// qlcRawInfo::PrepareDevelop of the module: 96 for a white-balance setting the library does
// not know, else the framework's preparation.
int32_t qlPrepareDevelop(qlcRawInfo& raw);

}  // namespace p03
