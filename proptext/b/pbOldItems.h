// The second line's further item tables: the 38 shooting-parameter items, the 52 items of the
// older image-property setter and the nine lines of the simple summary.
#pragma once

#include "ptItemTable.h"

namespace ptb {

pt::ItemTable& shootingItems();
pt::ItemTable& oldImageItems();
pt::ItemTable& simpleItems();
// The image-size codes of shooting-parameter item 12.
const pt::CodeTable& imageSizeCodes();

}  // namespace ptb
