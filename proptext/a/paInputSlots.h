// The first line's input slot table of the older interface, filled by GMRSetProperty and
// GMRSetFileInfo and consumed by GMRMakeImageProp.
#pragma once

#include "ptInputSlots.h"

namespace pta {

pt::InputSlots& propertySlots();

}  // namespace pta
