// The EC140 module as data.
#pragma once

#include "awb/AwbGeneration.h"
#include "qlRawModProfile.h"

extern const qlRawModProfile kEC140Profile;
// The white-balance library generation of the EC140 module.
extern const AwbGeneration kEC140AwbGeneration;
