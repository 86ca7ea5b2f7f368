// The stream the parse library writes a file's header properties into: the last record of
// each kept id lands in its slot, head included, cut to the slot's capacity.
#include <algorithm>
#include <cstring>

#include "LbRawObject.h"
#include "LbStatus.h"
#include "memory/qlHandleMemory.h"
#include "streams/qlStreamRecord.h"

namespace devlibb {

namespace {

constexpr uint32_t kRecordHead = QL_PROPERTY_HEADER_SIZE;

// Copied through memcpy because a record can start at any offset, so its length may be unaligned;
// the value is read in host byte order.
uint32_t Get32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void SetOk(void*, uint16_t, qllStatus* status)
{
    *status = 0;
}

void CloseOk(void*, qllStatus* status)
{
    *status = 0;
}

// A record whose length runs past the bytes written is cut at the end of the write, never read
// beyond it.
void Collect(void* context, const void* buffer, uint32_t* count, qllStatus* status)
{
    *status = 0;
    auto* table = static_cast<HeaderRecordTable*>(context);
    if (table == nullptr || buffer == nullptr || *count < 8)
        return;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    const uint64_t total = *count;
    uint64_t at = 0;
    // Each write is walked from its own start and nothing carries over to the next, so a record
    // has to arrive whole in one write.
    while (at < total && total - at > 7) {
        uint16_t id;
        std::memcpy(&id, bytes + at, 2);
        // The 64-bit sum keeps a huge length from wrapping: 0xFFFFFFFF plus the head moves past
        // total and ends the loop.
        const uint64_t whole = uint64_t(Get32(bytes + at + 2)) + kRecordHead;
        const uint64_t available = std::min(whole, total - at);
        uint32_t capacity = 0;
        if (uint8_t* slot = HeaderSlot(*table, id, &capacity); slot != nullptr) {
            ++table->recordCount;
            std::memcpy(slot, bytes + at, size_t(std::min<uint64_t>(available, capacity)));
        }
        at += whole;
    }
}

}  // namespace

uint8_t* HeaderSlot(HeaderRecordTable& table, uint16_t id, uint32_t* capacity)
{
    // Id 68 has its own buffer, whose capacity is the length field already stored in it, so that
    // field must be set before such a record arrives.
    if (id == 68) {
        if (table.record68 == nullptr)
            return nullptr;
        *capacity = Get32(table.record68 + 2);
        return table.record68;
    }
    // Slots lie back to back in table order: capacities 10 and 20 put the third slot at offset 30.
    uint32_t offset = 0;
    for (const HeaderSlotEntry& s : kHeaderSlots) {
        if (s.id == id) {
            *capacity = s.capacity;
            return table.area + offset;
        }
        offset += s.capacity;
    }
    return nullptr;
}

qllStream* qlCreateHeaderCollector(HeaderRecordTable* area)
{
    if (area == nullptr)
        return nullptr;
    // record68 is left as it was set. The table becomes the stream's context, so it must outlive
    // the stream.
    area->recordCount = 0;
    std::memset(area->area, 0, sizeof area->area);
    return ql::newStreamRecord(area, {SetOk, CloseOk, nullptr, Collect, nullptr, nullptr}, QLL_PROGRESS_NONE, nullptr);
}

int32_t qlDisposeHeaderCollector(qllStream* stream)
{
    if (stream == nullptr)
        return kBadArgument;
    qlFreeMem(stream);
    return kOk;
}

// Layout in 32-bit words: one word that is not read, the group count, then per group a three-word
// head ending in its entry count, followed by entries of key, length in words and data. The first
// match wins.
const uint32_t* qlFindTaggedEntry(const uint32_t* words, uint32_t byteLength, uint32_t key)
{
    const uint32_t n = byteLength / 4;
    if (words == nullptr || n < 3)
        return nullptr;
    const uint32_t groups = words[1];
    uint64_t at = 2;
    for (uint32_t g = 0; g < groups; ++g) {
        if (at + 2 >= n)
            return nullptr;
        const uint32_t entries = words[at + 2];
        at += 3;
        for (uint32_t e = 0; e < entries; ++e) {
            if (at + 1 >= n)
                return nullptr;
            const uint32_t entryKey = words[at];
            const uint64_t length = words[at + 1];
            const uint64_t next = at + 2 + length;
            // The wanted entry may end exactly at the block's end, while another entry must leave
            // words after it. With n = 9 and at = 5, a length of 2 gives next = 9, accepted for a
            // match and otherwise null.
            if (next >= n && !(entryKey == key && next <= n))
                return nullptr;
            if (entryKey == key)
                return words + at + 2;
            at = next;
        }
    }
    return nullptr;
}

}  // namespace devlibb
