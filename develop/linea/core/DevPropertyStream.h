// A write-only client stream over a caller's 3328-byte property area: each property record of a
// known id that the parse library writes is filed, header included, at that id's fixed slot, so
// readers find a property at a fixed offset without walking a list.
#pragma once

#include <cstdint>

#include "qllStream.h"

namespace devlib {

constexpr uint32_t kPropertyAreaSize = 3328;
constexpr uint32_t kPropertyHeaderSize = 6;

struct PropertySlot {
    uint16_t id;
    uint16_t offset;
    uint16_t size;
};

// The slot of an id, or null for ids that are not filed.
const PropertySlot* PropertySlotOf(uint16_t id);

// Clears the area; null when the record cannot be allocated.
qllStream* qlDevCreatePropertyStream(uint8_t* area);
// Frees the record, never the area; 98 for null.
int32_t qlDevDisposePropertyStream(qllStream* stream);

// Readers of a filed area.
class PropertyArea {
public:
    explicit PropertyArea(const uint8_t* area) : m_area(area) {}
    // The id field of the slot is the id: the record came.
    bool Has(uint16_t id) const;
    // The k-th 16-bit value of the record's data, counted from 0; 0 when the slot is unknown.
    uint16_t Value16(uint16_t id, uint32_t k) const;
    // The 32-bit value at the start of the record's data.
    uint32_t Value32(uint16_t id) const;

private:
    const uint8_t* m_area;
};

}  // namespace devlib
