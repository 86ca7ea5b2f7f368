// The white-balance library of the 110, 111 and 112 cameras as the develop's preparation calls
// it: the framework's geometry and black level, then this module's table, integration of seven
// light-source modes and zone evaluation.
#pragma once

#include "develop/qlWhiteBalanceLibrary.h"

namespace p02 {

extern const qlWhiteBalanceLibrary kAwbLibrary;

}  // namespace p02
