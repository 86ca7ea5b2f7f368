// The white-balance preparation of the EC119_121 module's develops. Its library is not built
// yet: a develop takes the gains its caller gives, after the setting has been checked as the
// library would check it.
#pragma once

#include <stdint.h>

#include "module/qlcRawInfo.h"

namespace p03 {

// qlcRawInfo::PrepareDevelop of the module: 96 for a white-balance setting the library does
// not know, else the framework's preparation.
int32_t qlPrepareDevelop(qlcRawInfo& raw);

}  // namespace p03
