// The second line's input slot tables of the older interface: the property slots that
// GMRSetProperty and GMRSetFileInfo fill and the camera-setting slots of GMRSetCamSetting.
#pragma once

#include "ptInputSlots.h"

namespace ptb {

pt::InputSlots& propertySlots();
pt::InputSlots& cameraSettingSlots();

}  // namespace ptb
