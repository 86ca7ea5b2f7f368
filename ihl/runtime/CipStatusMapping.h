// Client stream statuses as component results.
#pragma once

#include "CipTypes.h"
#include "qllStream.h"

// Only the low 16 bits of a status count (a library's prefix does not change the meaning), except
// that 0x06000002 to 0x06000009 are failures of their own.
CipResult CipResultFromStreamStatus(qllStatus status);
