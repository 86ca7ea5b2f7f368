// The property streams of one image read into memory once, and the walk over their packed
// runtime property records. Every read past what a property holds yields 0, so callers can
// take words and rationals by index without checking lengths first.
#pragma once

#include <stdint.h>

#include "qlPropertyRecords.h"
#include "qllStream.h"

namespace pt {

uint32_t streamLength(qllStream* stream);
// The whole stream in a block of qlAllocMem, or null (length 0) when it cannot be opened,
// measured or read.
uint8_t* readWholeStream(qllStream* stream, uint32_t* length);

struct Rational {
    uint32_t numerator;
    uint32_t denominator;
};

// The data of one property record, or an absent property (length 0).
class PropertyView {
public:
    PropertyView() = default;
    PropertyView(const uint8_t* data, uint32_t length) : m_data(data), m_length(length) {}

    bool present() const { return m_length != 0; }
    uint32_t length() const { return m_length; }
    const uint8_t* data() const { return m_data; }

    uint8_t byte(uint32_t offset) const;
    uint16_t u16At(uint32_t offset) const;
    uint32_t u32At(uint32_t offset) const;
    float f32At(uint32_t offset) const;
    uint16_t word(uint32_t index) const { return u16At(index * 2); }
    int16_t sword(uint32_t index) const { return static_cast<int16_t>(word(index)); }
    uint32_t u32(uint32_t index) const { return u32At(index * 4); }
    Rational rational(uint32_t index) const { return {u32(2 * index), u32(2 * index + 1)}; }
    // Copies the text, cut to capacity - 1 bytes and always terminated.
    void copyText(char* destination, uint32_t capacity) const;
    // The text as stored, up to its first zero or its end.
    uint32_t textLength() const;

private:
    const uint8_t* m_data = nullptr;
    uint32_t m_length = 0;
};

// The four streams of a builder, searched in the order given (the builders pass 8, 9, 6, 7).
class PropertyBuffers {
public:
    PropertyBuffers(qllStream* const* streams, int count);
    ~PropertyBuffers();
    PropertyBuffers(const PropertyBuffers&) = delete;
    PropertyBuffers& operator=(const PropertyBuffers&) = delete;

    // The first record of that id; a record of length 0 counts as absent.
    PropertyView find(uint16_t id) const;
    bool has(uint16_t id) const { return find(id).present(); }
    // The value of a u16 property, or the fallback when it is absent.
    uint16_t word(uint16_t id, uint16_t absent) const;

private:
    static constexpr int kStreams = 4;
    uint8_t* m_buffer[kStreams] = {};
    uint32_t m_length[kStreams] = {};
    int m_count = 0;
};

// Tagged-entry blocks (signed 32-bit words): word 1 the group count, then groups of
// {id, size, entry count c} followed by c entries {key, data count s, s data words}.
class TaggedEntry {
public:
    TaggedEntry() = default;
    TaggedEntry(const uint8_t* words, uint32_t count) : m_words(words), m_count(count) {}
    bool found() const { return m_words != nullptr; }
    uint32_t count() const { return m_count; }
    // Data word i of the entry, 0 beyond the entry or the block.
    uint32_t data(uint32_t i) const;

private:
    const uint8_t* m_words = nullptr;
    uint32_t m_count = 0;
};

TaggedEntry findTaggedEntry(const PropertyView& block, int32_t key);

}  // namespace pt
