// The first line's display-setting table (38 groups), process-global.
#pragma once

#include "ptDisplaySettings.h"

namespace pta {

pt::DisplaySettings& displaySettings();

}  // namespace pta
