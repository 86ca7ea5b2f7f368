// The input slot tables of the older interface: raw values stored by property id, each slot with
// a buffer of its own capacity and a set flag. The older builders read the slots that are set and
// then reset every flag, so the next image starts empty; the buffers keep their bytes.
#pragma once

#include <stdint.h>

#include <span>
#include <vector>

#include "ptPropertyBuffers.h"

namespace pt {

struct SlotRow {
    uint32_t id;
    uint32_t capacity;
};

class InputSlots {
public:
    explicit InputSlots(std::span<const SlotRow> rows);

    // Copies min(*size, capacity) bytes into the first slot with that id and marks it set; an
    // id that no slot has changes nothing. -1 only for a missing size or value.
    int32_t store(uint32_t id, const uint32_t* size, const void* value);
    // The file-information form: a 16-bit id, so only slots below 0x10000 can be reached.
    int32_t storeFileInfo(uint32_t id, const uint32_t* size, const void* value)
    {
        return store(static_cast<uint16_t>(id), size, value);
    }

    bool isSet(uint32_t id) const;
    // The slot's whole buffer when it is set, else an absent view (every read gives 0).
    PropertyView get(uint32_t id) const;
    // The buffer whether set or not, for the few fields that take a slot regardless.
    PropertyView bytes(uint32_t id) const;
    void resetFlags();
    size_t size() const { return m_slots.size(); }

private:
    struct Slot {
        uint32_t id;
        std::vector<uint8_t> buffer;
        bool set;
    };
    const Slot* find(uint32_t id) const;

    std::vector<Slot> m_slots;
};

// Reads of a slot table as the older builders make them: an unset slot reads as absent (every
// word 0), or as the fallback a field takes when its source is missing.
class SlotReader {
public:
    explicit SlotReader(const InputSlots& slots) : m_slots(slots) {}
    bool set(uint32_t id) const { return m_slots.isSet(id); }
    PropertyView get(uint32_t id) const { return m_slots.get(id); }
    uint16_t word(uint32_t id, uint16_t absent) const { return set(id) ? get(id).word(0) : absent; }
    float f32(uint32_t id) const { return get(id).f32At(0); }
    Rational rational(uint32_t id) const { return get(id).rational(0); }
    uint32_t u32(uint32_t id) const { return get(id).u32(0); }
    // A text from offset bytes into the slot, cut to the field and terminated; the field is
    // emptied when the slot is unset.
    void text(uint32_t id, uint32_t offset, char* field, uint32_t capacity) const;

private:
    const InputSlots& m_slots;
};

// A library's property slot rows: the rows both libraries share, followed by its own few.
std::vector<SlotRow> propertySlotRowsWith(std::span<const SlotRow> own);

}  // namespace pt
