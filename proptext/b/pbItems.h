// The second line's item table (one image at a time, process-global) and its shared code tables.
#pragma once

#include "ptItemTable.h"

namespace ptb {

constexpr int kImageItemCount = 204;

pt::ItemTable& imageItems();
// Shooting modes: codes 0 to 12, 20, 21, 14, 15, 16.
const pt::CodeTable& shootingModeCodes();
// The code table of an image-property item, which the older tables share; null for none.
const pt::CodeTable* imageItemCodes(int index);

}  // namespace ptb
