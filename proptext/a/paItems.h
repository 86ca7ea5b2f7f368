// The first line's 43 image-property items, its 21 shooting-parameter items and their code tables.
#pragma once

#include "ptItemTable.h"

namespace pta {

pt::ItemTable& imageItems();
pt::ItemTable& shootingItems();
// Shooting modes (the code table of shooting-parameter item 8) and image sizes (item 12).
const pt::CodeTable& shootingModeCodes();
const pt::CodeTable& imageSizeCodes();

}  // namespace pta
