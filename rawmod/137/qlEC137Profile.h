// The EC137 module as data.
#pragma once

#include "awb/AwbGeneration.h"
#include "qlRawModProfile.h"

extern const qlRawModProfile kEC137Profile;
// The white-balance library generation of the EC137 module.
extern const AwbGeneration kEC137AwbGeneration;
