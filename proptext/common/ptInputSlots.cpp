/*
 * Holds raw property values in fixed-size buffers, one per slot, found by a linear search on the
 * id. A value travels from store into its slot's buffer, which marks the slot set, and is read
 * back as a PropertyView by get or through SlotReader. Resetting clears only the flags, so get
 * then reports the slot absent while bytes still shows the old content.
 */
#include "ptInputSlots.h"

#include <algorithm>
#include <cstring>

namespace pt {

namespace {

// clang-format off
constexpr SlotRow kSharedPropertySlots[] = {
    {0x100, 4}, {0x200, 64}, {0x8000300, 64}, {0x400, 4}, {0x600, 4}, {0x700, 4}, {0x800, 4}, {0x900, 4},
    {0xA00, 2}, {0xB00, 1}, {0xF00, 2}, {0x1100, 12}, {0x1300, 2}, {0x1600, 2}, {0x1A00, 8}, {0x1E00, 2},
    {0x2000, 2}, {0x2100, 2}, {0x2200, 2}, {0x2300, 2}, {0x2400, 2}, {0x2500, 2}, {0x2600, 2}, {0x2700, 2},
    {0x2900, 32}, {0x2B00, 46}, {0x3000, 4}, {0x3100, 2}, {0x3200, 2}, {0x3400, 2}, {0x3500, 2}, {0x3600, 8},
    {0x3700, 8}, {0x3800, 2}, {0x3A00, 4}, {0x3B00, 4}, {0x3E00, 2}, {0x3F00, 2}, {0x4000, 2}, {0x4100, 2},
    {0x4200, 2}, {0x4300, 2}, {0x4700, 2}, {0x4800, 2}, {0x4C00, 2}, {0x4D00, 2}, {0x4E00, 2}, {0x4F00, 2},
    {0x5400, 2}, {0x5500, 2}, {0x5F00, 2}, {0x6000, 2}, {0x6100, 8}, {0x6200, 8}, {0x6300, 8}, {0x6400, 8},
    {0x6500, 8}, {0x6600, 2}, {0x7900, 4}, {0x10000001, 2}, {0x20000001, 2}, {0x20000004, 2}, {0x20000005, 2},
    {0x30000001, 2}, {0x30000004, 2}, {0x30000005, 2}, {0x30000009, 2}, {0x3000000A, 2}, {0x8100, 130},
    {0x8200, 130}, {0x8400, 2}, {0x8500, 2}, {0x7A00, 4}, {0x6700, 4}, {0x7800, 2}, {0x8800, 16}, {0x8900, 48},
    {0x8A00, 24}, {0x8B00, 8}, {0x8C00, 2}, {0x8D00, 2}, {0x8F00, 4}, {0x1, 544}, {0x2, 2}, {0x3, 2},
};
// Catches a row lost or doubled while the packed table is edited.
static_assert(std::size(kSharedPropertySlots) == 85);
// clang-format on

}  // namespace

// Searches return the first match, so an own row that repeats a shared id would never be reached.
std::vector<SlotRow> propertySlotRowsWith(std::span<const SlotRow> own)
{
    std::vector<SlotRow> rows(std::begin(kSharedPropertySlots), std::end(kSharedPropertySlots));
    rows.insert(rows.end(), own.begin(), own.end());
    return rows;
}

InputSlots::InputSlots(std::span<const SlotRow> rows)
{
    m_slots.reserve(rows.size());
    for (const SlotRow& row : rows)
        m_slots.push_back({row.id, std::vector<uint8_t>(row.capacity, 0), false});
}

const InputSlots::Slot* InputSlots::find(uint32_t id) const
{
    for (const Slot& slot : m_slots) {
        if (slot.id == id)
            return &slot;
    }
    return nullptr;
}

int32_t InputSlots::store(uint32_t id, const uint32_t* size, const void* value)
{
    if (size == nullptr || value == nullptr)
        return -1;
    auto slot = std::find_if(m_slots.begin(), m_slots.end(), [id](const Slot& s) { return s.id == id; });
    if (slot == m_slots.end())
        return 0;
    // Bytes beyond n keep what an earlier store left there: after 8 bytes and then 2, bytes 2 to 7
    // are still the old ones.
    const size_t n = std::min<size_t>(*size, slot->buffer.size());
    std::memcpy(slot->buffer.data(), value, n);
    slot->set = true;
    return 0;
}

bool InputSlots::isSet(uint32_t id) const
{
    const Slot* slot = find(id);
    return slot != nullptr && slot->set;
}

PropertyView InputSlots::get(uint32_t id) const
{
    const Slot* slot = find(id);
    if (slot == nullptr || !slot->set)
        return {};
    // The view spans the whole capacity, not the size last stored, and points into the slot, so a
    // later store changes what it shows.
    return {slot->buffer.data(), static_cast<uint32_t>(slot->buffer.size())};
}

PropertyView InputSlots::bytes(uint32_t id) const
{
    const Slot* slot = find(id);
    if (slot == nullptr)
        return {};
    return {slot->buffer.data(), static_cast<uint32_t>(slot->buffer.size())};
}

void SlotReader::text(uint32_t id, uint32_t offset, char* field, uint32_t capacity) const
{
    std::memset(field, 0, capacity);
    const PropertyView v = get(id);
    // The test keeps the unsigned subtraction from wrapping. An unset slot or an offset at or past
    // the end leaves the field as cleared above.
    if (v.length() > offset)
        PropertyView(v.data() + offset, v.length() - offset).copyText(field, capacity);
}

void InputSlots::resetFlags()
{
    for (Slot& slot : m_slots)
        slot.set = false;
}

}  // namespace pt
