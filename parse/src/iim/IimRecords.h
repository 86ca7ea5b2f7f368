// The IPTC-NAA IIM information of a photograph: its selected datasets copied out as a record
// stream, new values written over existing datasets in place, and the preserve container that
// keeps records across a conversion.
#pragma once

#include <cstdint>

#include "qlParse.h"
#include "stream/Status.h"

namespace qliim {
constexpr uint8_t kTagMarker = 0x1C;
constexpr uint32_t kHeaderSize = 5;     // marker, record, dataset, 16-bit length
constexpr uint32_t kRecordHeader = 6;   // record, dataset, 32-bit host-order length
constexpr uint32_t kContainerHeader = 20;
}  // namespace qliim

// The file position of the IIM block (tag 33723 of IFD0) and the detected internal kind.
int32_t qlLocateIimBlock(qllStream* stream, uint32_t* offset, int16_t* kind);
// Positions the stream at the first header of that dataset; kNotFound when there is none.
int32_t qlFindIimDataset(uint8_t record, uint8_t dataset, qllStream* stream, uint32_t streamLength,
                         uint32_t blockOffset);
int32_t qlReplaceIimDatasets(qllStream* stream, uint32_t streamLength, uint32_t blockOffset,
                             qlIimRecord* const* list);

