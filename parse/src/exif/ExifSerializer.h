// Lays out a tree of TIFF IFDs described by a flat item list as one Exif block: a size pass
// computes each IFD's entry count and out-of-line data, a writer then places the IFDs and their
// data contiguously in the requested byte order.
#pragma once

#include <cstdint>

#include "qlParse.h"
#include "stream/Status.h"

// Item kinds beyond the request kinds: a reserved data area, and an item the passes skip.
namespace qlexifitem {
constexpr uint16_t kEnd = 0;
constexpr uint16_t kValue = 1;
constexpr uint16_t kReserve = 2;
constexpr uint16_t kNextIfd = 3;
constexpr uint16_t kSubIfd = 4;
constexpr uint16_t kEndSubIfd = 5;
constexpr uint16_t kSkip = 0xFFFF;
}  // namespace qlexifitem

// The size pass of one IFD; *cursor is left on its end item.
qlInternalStatus qlSizeIfdItems(const qlExifPropRequest** cursor, uint32_t* entryCount, uint32_t* dataSize);
// Writes the IFD at *cursor (offset `offset` from the TIFF header, bytes at `out`) and, when it
// ends with kind 3, the IFDs chained after it; *written receives the bytes of all of them.
qlInternalStatus qlWriteIfdItems(uint8_t order, qlExifPropRequest** cursor, uint32_t offset, uint8_t* out,
                                 uint32_t* written);
// Builds a whole block: identifier kind 1 "LoLe", else "Exif"; order 0 "II", nonzero "MM".
// Returns the exported status.
int32_t qlCreateExifBuffer(qlExifPropRequest* items, qlExifPropBuffer* out, uint16_t identifierKind, uint8_t order);

