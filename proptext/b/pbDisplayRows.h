// The second line's display-setting table (71 groups), process-global.
#pragma once

#include "ptDisplaySettings.h"

namespace ptb {

pt::DisplaySettings& displaySettings();

}  // namespace ptb
