// A smaller copy of an image held in a stream, between RGB rows (kind 4) and BMP files (13
// bottom-up, 14 top-down), through the halving and area resampling stages. Plain codes: 2 a
// missing stream or a width the halving does not divide, 3 out of memory, 7 a kind it does not
// take, 96 a size that is zero, too large or larger than the source; stream statuses unchanged.
#pragma once

#include <cstdint>

#include "qlPropertyRecords.h"
#include "qllStream.h"

namespace devlib {

enum ImageKind : uint8_t {
    kKindJpeg = 2,
    kKindRgbRows = 4,
    kKindRgb48Rows = 7,
    kKindBmpBottomUp = 13,
    kKindBmpTopDown = 14,
};

int32_t qlDevReduceImage(qllStream* source, qlBaseViewProperties sourceView, qllStream* destination,
                         qlBaseViewProperties destinationView);

}  // namespace devlib
