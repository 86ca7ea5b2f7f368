// A conversion's own copy of a caller's null-terminated property list, with room for records
// the conversion adds; freed with the object.
#pragma once

#include <cstdint>
#include <cstring>

#include "DevStatus.h"
#include "memory/qlHandleMemory.h"
#include "qlPropertyRecords.h"

namespace devlib {

class ListCopy {
public:
    ListCopy() = default;
    ListCopy(const ListCopy&) = delete;
    ListCopy& operator=(const ListCopy&) = delete;
    ~ListCopy() { qlFreeMem(m_entries); }

    // Copies the records up to the null entry, then room for extra more and the null entry.
    int32_t Make(qlRuntimeTypeProperty* const* list, uint32_t extra)
    {
        uint32_t count = 0;
        while (list != nullptr && list[count] != nullptr)
            ++count;
        const uint64_t bytes = (uint64_t{count} + extra + 1) * sizeof(qlRuntimeTypeProperty*);
        if (bytes > 0x7FFFFFFF)
            return kBadValue;
        m_entries = static_cast<qlRuntimeTypeProperty**>(qlAllocMem(static_cast<uint32_t>(bytes)));
        if (m_entries == nullptr)
            return kNoMemory;
        if (count != 0)
            std::memcpy(m_entries, list, count * sizeof(qlRuntimeTypeProperty*));
        m_count = count;
        m_capacity = count + extra;
        return 0;
    }

    // Puts a record at the end, keeping the null entry behind it; false when there is no room.
    bool Append(qlRuntimeTypeProperty* record)
    {
        if (m_entries == nullptr || m_count >= m_capacity)
            return false;
        m_entries[m_count++] = record;
        m_entries[m_count] = nullptr;
        return true;
    }

    qlRuntimeTypeProperty** Get() const { return m_entries; }
    uint32_t Count() const { return m_count; }

private:
    qlRuntimeTypeProperty** m_entries = nullptr;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
};

}  // namespace devlib
