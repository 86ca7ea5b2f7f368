// The develop settings of an EC223 develop, normalised once per develop: the settings at
// capture when the caller gives none, the colour effect's level and white-balance mode, the
// exposure on the white-balance stage's scale.
#pragma once

#include <stdint.h>

#include "qlEC223DevelopInfo.h"
#include "qlEC223UserParams.h"

namespace ec223 {

// block: the caller's 348-byte parameter block, whose bytes 6 on the user block already holds.
// 0; 7 for a colour-effect code at capture the module does not know; 96 for a step at capture
// outside -2 ... +2 or a colour effect the module does not develop.
int32_t qlMapDevelopSettings(const uint8_t* block, const qlVK2developInfo& info, int32_t developKind,
                             qlEC223UserParams* user);

}  // namespace ec223
