// QLDevelopReduction's work, for the develop paths that reduce an embedded JPEG as well.
#pragma once

#include <cstdint>

#include "qlPropertyRecords.h"
#include "qllStream.h"

namespace devlib {

// Kinds 2 JPEG, 4 RGB rows, 13 and 14 BMP at either end. Plain codes 2, 3, 7 and 96; the
// codec's and the streams' statuses unchanged.
int32_t qlDevReduceWithCodec(qllStream* source, qlBaseViewProperties sourceView, qllStream* destination,
                             qlBaseViewProperties destinationView);

}  // namespace devlib
