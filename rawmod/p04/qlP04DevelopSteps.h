// The develop steps this module does its own way.
#pragma once

#include "qlDevelopSteps.h"

namespace p04 {

extern const qlDevelopSteps kDevelopSteps;

}  // namespace p04
