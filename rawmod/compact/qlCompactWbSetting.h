// The white-balance settings the modules of the later compact generation accept, and the light
// code of their white-balance library each one stands for.
#pragma once

#include <stdint.h>

#include "module/qlcRawInfo.h"

// The library's light code of a develop's white-balance setting: -1 and 0 (auto) give 0, the
// presets 1 to 5 themselves, 6, 15 and 16 give 6, 14 gives 7. False for every other setting
// (9 and 17 among them), which a develop refuses with 96.
bool qlCompactLightCodeOf(int32_t wbSetting, int32_t* lightCode);

// qlcRawInfo::PrepareDevelop of a module of the generation: 96 for a white-balance setting its
// library does not know, checked before anything is decoded, else the framework's preparation.
int32_t qlCompactPrepareDevelop(qlcRawInfo& raw);
