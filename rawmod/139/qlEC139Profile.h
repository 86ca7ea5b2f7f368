// The EC139 module as data.
#pragma once

#include "awb/AwbGeneration.h"
#include "qlRawModProfile.h"

const qlRawModProfile& qlEC139Profile();
// The white-balance library generation of the EC139 module: a table four words shorter, no
// flash record of its own for light code 140, sensor rows read two of every four.
extern const AwbGeneration kEC139AwbGeneration;
