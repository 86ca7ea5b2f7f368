// The module interface every RAW module offers, written once: creating a RAW object from a
// file's stream, disposing it, giving it a new stream, shrinking it while idle, developing it.
#pragma once

#include <stdint.h>

#include "develop/qlDevelopRequest.h"
#include "module/qlcRawInfo.h"
#include "qlRawModEntry.h"
#include "qlRawModProfile.h"
#include "qllStream.h"
