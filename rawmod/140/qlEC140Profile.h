// The EC140 module as data.
#pragma once

#include "qlRawModProfile.h"

extern const qlRawModProfile kEC140Profile;
