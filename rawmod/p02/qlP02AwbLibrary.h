// The white-balance library of the 110, 111 and 112 cameras as the develop's preparation calls
// it: the framework's geometry and black level, then this module's table, integration of seven
// light-source modes, the evaluation of zones, a click or the white sample, and the colour
// result of the gains.
#pragma once

#include "develop/qlWhiteBalanceLibrary.h"
#include "qlP02AwbGains.h"

namespace p02 {

// What the develop information says of the shot: its scene and limit levels, whether a flash
// lit it, its light code and the shares of ambient and flash light (the type is the setting's).
AwbConditions AwbConditionsOf(const qlDevelopInfo& info);

extern const qlWhiteBalanceLibrary kAwbLibrary;

}  // namespace p02
