// QLDevelop: a photograph that is not a RAW file (a JPEG or TIFF, or the embedded image of a
// RAW or movie file) in the output kind asked for, through the non-RAW conversion.
#pragma once

#include <cstdint>

#include "qllStream.h"

namespace devlib {

// restrictFlag: only RGB lines (kind 4) are taken. Output kind 8 is taken as 3. Statuses as
// QLDevelop returns them: some plain, the rest with the library's prefix.
int32_t qlDevDevelopPlainImage(qllStream* source, uint8_t format, int16_t restrictFlag, qllStream* output,
                               uint32_t options);

}  // namespace devlib
