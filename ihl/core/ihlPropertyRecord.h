// Property records as bytes: looking one up in a packed run, reading and building them. All data
// is host byte order, and every read stays inside the bytes it was given.
#pragma once

#include <stdint.h>

#include <cstring>
#include <vector>

#include "qlPropertyRecords.h"

namespace ihl {

// One whole record, header included, as a property call answers it.
class PropertyAnswer {
public:
    PropertyAnswer() = default;
    PropertyAnswer(uint16_t id, const void* data, uint32_t length) { Set(id, data, length); }

    void Set(uint16_t id, const void* data, uint32_t length);
    // Takes a whole record as it stands, header and all; nothing beyond recordSize is read.
    void SetRecord(const uint8_t* record, uint32_t recordSize);
    void Relabel(uint16_t id);
    // Rewrites the header's length field alone, for a record whose data was cut.
    void SetLength(uint32_t length);
    // What a size query answers when the record needs more than it holds.
    void SetQueriedSize(uint32_t size) { m_queriedSize = size; }
    uint32_t QueriedSize() const { return m_queriedSize != 0 ? m_queriedSize : Size(); }
    // Keeps the header as it is and cuts the bytes to size, as a relabelled file property does.
    void Truncate(uint32_t size);

    bool Empty() const { return m_bytes.size() < QL_PROPERTY_HEADER_SIZE; }
    uint16_t Id() const;
    uint32_t Length() const;
    // The data bytes actually held (the header may claim more).
    uint32_t DataSize() const;
    const uint8_t* Data() const { return m_bytes.data() + QL_PROPERTY_HEADER_SIZE; }
    uint8_t* Data() { return m_bytes.data() + QL_PROPERTY_HEADER_SIZE; }
    const uint8_t* Bytes() const { return m_bytes.data(); }
    uint32_t Size() const { return static_cast<uint32_t>(m_bytes.size()); }

    // The value at a data offset, 0 when the data does not reach that far.
    uint16_t U16(uint32_t offset) const;
    uint32_t U32(uint32_t offset) const;

    // Copies min(capacity, Size()) bytes and answers the count.
    uint32_t CopyTo(void* record, uint32_t capacity) const;

private:
    std::vector<uint8_t> m_bytes;
    uint32_t m_queriedSize = 0;
};

// The first record of the id in a packed run. The search stops at a record of id 0 and at a
// record that would run past the end of the data.
const uint8_t* FindRecord(const uint8_t* run, uint32_t length, uint16_t id);
// The size of the whole record at the start of the bytes (header and data).
uint32_t RecordSize(const uint8_t* record);

template <class T>
T LoadValue(const uint8_t* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

template <class T>
void StoreValue(uint8_t* bytes, T value)
{
    std::memcpy(bytes, &value, sizeof value);
}

}  // namespace ihl
