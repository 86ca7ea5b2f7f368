// The bit reader of VKF sensor data and its decode of one block's 64 values (the differences as
// coded, before any sum): one reader walks the whole data, or several walk parts of it at once.
#pragma once

#include <stdint.h>

#include <cstring>

#include "decode/qlVkfHuffman.h"
#include "qlRawModStatus.h"

// Where a reader's coded bytes come from once the ones it holds are taken.
class qlVkfMoreBytes {
public:
    // 0 with the next bytes in [*next, *end), or with *next == *end when there are none left;
    // else the status of the failure.
    virtual int32_t More(const uint8_t** next, const uint8_t** end) = 0;

protected:
    ~qlVkfMoreBytes() = default;
};

class qlVkfBlockReader {
public:
    // Starts at the byte first, the first bit of a block, with no stuffing byte pending.
    void Begin(const uint8_t* first, const uint8_t* end, qlVkfMoreBytes* more, const qlVkfHuffman* dc,
               const qlVkfHuffman* ac)
    {
        m_more = more;
        m_dc = dc;
        m_ac = ac;
        m_next = first;
        m_end = end;
        m_bits = *first;
        m_bitCount = 8;
        m_skipNext = *first == 0xFF;
        ++m_next;
    }

    // Decodes the next block's 64 values into values: 0, or the status of the failure (2 for
    // corrupt or missing coded data).
    template <typename Value>
    [[gnu::always_inline]] int32_t DecodeBlock(Value* values)
    {
        std::memset(values, 0, 64 * sizeof(Value));
        uint8_t symbol = 0;
        int32_t value = 0;
        if (const int32_t s = DecodeValue(*m_dc, &symbol, &value))
            return s;
        values[0] = Value(value);
        int position = 1;
        while (position < 64) {
            if (const int32_t s = DecodeValue(*m_ac, &symbol, &value))
                return s;
            if (symbol == 0x00)
                return 0;
            position += symbol >> 4;
            if (position > 63)
                return QL_RAW_CORRUPT;
            values[position++] = Value(value);
        }
        return 0;
    }

    // The reader's whole state: from equal states over the same bytes two readers decode alike.
    const uint8_t* Next() const { return m_next; }
    const uint8_t* End() const { return m_end; }
    int BitCount() const { return m_bitCount; }
    bool SkipPending() const { return m_skipNext; }

private:
    int32_t FillBits();
    bool TakeWholeBytes();
    int32_t TakeBits(int count, uint32_t* bits);
    int32_t DecodeSymbol(const qlVkfHuffman& table, uint8_t* symbol);
    int32_t Extend(int count, int32_t* value);
    int32_t DecodeValue(const qlVkfHuffman& table, uint8_t* symbol, int32_t* value);

    qlVkfMoreBytes* m_more = nullptr;
    const qlVkfHuffman* m_dc = nullptr;
    const qlVkfHuffman* m_ac = nullptr;
    const uint8_t* m_next = nullptr;  // the next coded byte to take
    const uint8_t* m_end = nullptr;
    bool m_skipNext = false;  // a stuffing byte is still to be skipped
    uint64_t m_bits = 0;      // the next coded bit is bit m_bitCount - 1
    int m_bitCount = 0;
};

// Eight bytes without a 0xFF among them hold no stuffing byte: the whole bytes the buffer has
// room for are taken from them at once. False when the bytes' end or a 0xFF is near.
[[gnu::always_inline]] inline bool qlVkfBlockReader::TakeWholeBytes()
{
    if (m_skipNext || m_end - m_next < 8)
        return false;
    uint64_t word = 0;
    std::memcpy(&word, m_next, 8);
    const uint64_t inverted = ~word;
    if (((inverted - 0x0101010101010101ull) & ~inverted & 0x8080808080808080ull) != 0)
        return false;
    word = __builtin_bswap64(word);
    const int wanted = (64 - m_bitCount) / 8;  // 1 ... 8
    m_bits = ((m_bits << 1) << (8 * wanted - 1)) | (word >> (64 - 8 * wanted));
    m_bitCount += 8 * wanted;
    m_next += wanted;
    return true;
}

// Fills the buffer to 57 ... 64 bits (fewer only at the data's end): whatever bits were taken
// before, the same bytes are then in it.
inline int32_t qlVkfBlockReader::FillBits()
{
    while (m_bitCount <= 56) {
        if (m_next >= m_end) {
            if (!m_more)
                return 0;
            if (const int32_t s = m_more->More(&m_next, &m_end))
                return s;
            if (m_next >= m_end)
                return 0;
        }
        if (m_skipNext) {
            m_skipNext = false;
            ++m_next;
            continue;
        }
        if (TakeWholeBytes())
            continue;
        const uint8_t byte = *m_next++;
        m_skipNext = byte == 0xFF;
        m_bits = (m_bits << 8) | byte;
        m_bitCount += 8;
    }
    return 0;
}

// Takes count (1 ... 16) bits; coded data that ends before them is corrupt.
[[gnu::always_inline]] inline int32_t qlVkfBlockReader::TakeBits(int count, uint32_t* bits)
{
    if (m_bitCount < count) {
        if (const int32_t s = FillBits())
            return s;
        if (m_bitCount < count)
            return QL_RAW_CORRUPT;
    }
    m_bitCount -= count;
    *bits = uint32_t(m_bits >> m_bitCount) & ((1u << count) - 1);
    return 0;
}

[[gnu::always_inline]] inline int32_t qlVkfBlockReader::DecodeSymbol(const qlVkfHuffman& table, uint8_t* symbol)
{
    if (m_bitCount <= 7) {
        if (const int32_t s = FillBits())
            return s;
    }
    // With the bits of the longest short code at hand, one look-up takes any of them: the same
    // bits the walk below would take, with no fill on the way.
    if (m_bitCount >= qlVkfHuffman::kWideBits) {
        const qlVkfHuffman::Peek& p = table.LookWide(uint32_t(m_bits >> (m_bitCount - qlVkfHuffman::kWideBits)));
        if (p.length > 0) {
            m_bitCount -= p.length;
            *symbol = p.symbol;
            return 0;
        }
    } else if (m_bitCount >= 8) {
        const qlVkfHuffman::Peek& p = table.Look(uint8_t(m_bits >> (m_bitCount - 8)));
        if (p.length > 0) {
            m_bitCount -= p.length;
            *symbol = p.symbol;
            return 0;
        }
    }
    // Long codes (and the last few bits of the data) walk the tree a bit at a time.
    int16_t node = qlVkfHuffman::kRoot;
    while (table.At(node).symbol == qlVkfHuffman::kInner) {
        uint32_t bit = 0;
        if (const int32_t s = TakeBits(1, &bit))
            return s;
        node = table.At(node).child[bit];
        if (node == qlVkfHuffman::kNone)
            return QL_RAW_CORRUPT;
    }
    *symbol = table.At(node).symbol;
    return 0;
}

[[gnu::always_inline]] inline int32_t qlVkfBlockReader::Extend(int count, int32_t* value)
{
    if (count == 0) {
        *value = 0;
        return 0;
    }
    uint32_t bits = 0;
    if (const int32_t s = TakeBits(count, &bits))
        return s;
    *value = (bits >> (count - 1)) ? int32_t(bits) : int32_t(bits) - ((1 << count) - 1);
    return 0;
}

// A symbol and the value its low four bits give the size of. With a short code and its value's
// bits at hand, one look-up and one extraction take both; the rest goes the symbol and bit way.
[[gnu::always_inline]] inline int32_t qlVkfBlockReader::DecodeValue(const qlVkfHuffman& table, uint8_t* symbol,
                                                                    int32_t* value)
{
    if (m_bitCount < 32 && !TakeWholeBytes()) {
        if (const int32_t s = FillBits())
            return s;
    }
    if (m_bitCount >= 32) {
        const qlVkfHuffman::Peek& p = table.LookWide(uint32_t(m_bits >> (m_bitCount - qlVkfHuffman::kWideBits)));
        if (p.length > 0) {
            const int count = p.symbol & 0x0F;
            m_bitCount -= p.length + count;
            const uint32_t bits = uint32_t(m_bits >> m_bitCount) & ((1u << count) - 1);
            // A value whose top bit is clear is negative: bits - (2^count - 1). No bits: 0.
            const uint32_t half = (1u << count) >> 1;
            *symbol = p.symbol;
            *value = int32_t(bits) - (bits < half ? int32_t((1u << count) - 1) : 0);
            return 0;
        }
    }
    if (const int32_t s = DecodeSymbol(table, symbol))
        return s;
    return Extend(*symbol & 0x0F, value);
}
