/*
 * Builds, trims and searches property records held as plain bytes: a 16-bit id, a 32-bit data
 * length, then the data. A PropertyAnswer owns a copy of one record, and its length field may
 * claim more than the bytes held, so its readers go by the held size. FindRecord walks a packed
 * run and points into it, so its result lasts only as long as the run.
 */
#include "ihlPropertyRecord.h"

#include <algorithm>

namespace ihl {

void PropertyAnswer::Set(uint16_t id, const void* data, uint32_t length)
{
    m_queriedSize = 0;
    // The bytes start as zeros, so null data with a length gives a record of zeros.
    m_bytes.assign(QL_PROPERTY_HEADER_SIZE + size_t{length}, 0);
    StoreValue(m_bytes.data(), id);
    StoreValue(m_bytes.data() + 2, length);
    if (data != nullptr && length != 0)
        std::memcpy(m_bytes.data() + QL_PROPERTY_HEADER_SIZE, data, length);
}

void PropertyAnswer::SetRecord(const uint8_t* record, uint32_t recordSize)
{
    m_queriedSize = 0;
    if (record == nullptr || recordSize < QL_PROPERTY_HEADER_SIZE) {
        m_bytes.clear();
        return;
    }
    // The smaller size wins: a record claiming 100 data bytes with a recordSize of 40 keeps 40
    // bytes, and its length field still says 100. The 64-bit sum keeps a huge claim from wrapping
    // to a small one.
    const uint64_t claimed = uint64_t{QL_PROPERTY_HEADER_SIZE} + LoadValue<uint32_t>(record + 2);
    m_bytes.assign(record, record + std::min<uint64_t>(claimed, recordSize));
}

void PropertyAnswer::Relabel(uint16_t id)
{
    if (!Empty())
        StoreValue(m_bytes.data(), id);
}

void PropertyAnswer::SetLength(uint32_t length)
{
    if (!Empty())
        StoreValue(m_bytes.data() + 2, length);
}

void PropertyAnswer::Truncate(uint32_t size)
{
    if (size < m_bytes.size())
        m_bytes.resize(size);
}

uint16_t PropertyAnswer::Id() const
{
    return Empty() ? 0 : LoadValue<uint16_t>(m_bytes.data());
}

uint32_t PropertyAnswer::Length() const
{
    return Empty() ? 0 : LoadValue<uint32_t>(m_bytes.data() + 2);
}

uint32_t PropertyAnswer::DataSize() const
{
    return Empty() ? 0 : Size() - QL_PROPERTY_HEADER_SIZE;
}

uint16_t PropertyAnswer::U16(uint32_t offset) const
{
    return uint64_t{offset} + 2 <= DataSize() ? LoadValue<uint16_t>(Data() + offset) : 0;
}

uint32_t PropertyAnswer::U32(uint32_t offset) const
{
    return uint64_t{offset} + 4 <= DataSize() ? LoadValue<uint32_t>(Data() + offset) : 0;
}

uint32_t PropertyAnswer::CopyTo(void* record, uint32_t capacity) const
{
    const uint32_t count = std::min(capacity, Size());
    if (count != 0)
        std::memcpy(record, m_bytes.data(), count);
    return count;
}

const uint8_t* FindRecord(const uint8_t* run, uint32_t length, uint16_t id)
{
    if (run == nullptr)
        return nullptr;
    uint64_t position = 0;
    while (position + QL_PROPERTY_HEADER_SIZE <= length) {
        const uint8_t* record = run + position;
        const uint16_t recordId = LoadValue<uint16_t>(record);
        // The size includes the header, so the position moves on even past a record without data
        // and the loop ends.
        const uint64_t size = uint64_t{QL_PROPERTY_HEADER_SIZE} + LoadValue<uint32_t>(record + 2);
        if (recordId == 0 || position + size > length)
            return nullptr;
        if (recordId == id)
            return record;
        position += size;
    }
    return nullptr;
}

uint32_t RecordSize(const uint8_t* record)
{
    // Reads the header unchecked, so the caller must have at least a full header there, as in a
    // record from FindRecord.
    return QL_PROPERTY_HEADER_SIZE + LoadValue<uint32_t>(record + 2);
}

}  // namespace ihl
