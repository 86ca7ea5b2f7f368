// Byte-exact file data: appending and reading fixed-width fields in a stated byte order.
// Every read is checked against the data's end, so that a truncated or lying header
// turns into a failed reader instead of a read past the buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bytes/qlByteOrder.h"

namespace platform {

class ByteWriter {
public:
    std::vector<uint8_t>& bytes() { return m_bytes; }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    size_t size() const { return m_bytes.size(); }

    void U8(uint32_t v) { m_bytes.push_back(uint8_t(v)); }
    void BE16(uint32_t v) { Put(2, [v](uint8_t* p) { qlStoreBE16(p, uint16_t(v)); }); }
    void BE32(uint32_t v) { Put(4, [v](uint8_t* p) { qlStoreBE32(p, v); }); }
    void BE64(uint64_t v) { BE32(uint32_t(v >> 32)); BE32(uint32_t(v)); }
    void LE16(uint32_t v) { Put(2, [v](uint8_t* p) { qlStoreLE16(p, uint16_t(v)); }); }
    void LE32(uint32_t v) { Put(4, [v](uint8_t* p) { qlStoreLE32(p, v); }); }
    // The IEEE bit pattern of a float, most significant byte first.
    void BEFloat(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        BE32(bits);
    }
    // A four-character code such as "moov"; shorter texts are padded with blanks.
    void Code(const char* code)
    {
        for (int i = 0; i < 4; ++i)
            U8(code[i] ? uint8_t(code[i]) : uint8_t(' '));
    }
    void Zeros(size_t count) { m_bytes.insert(m_bytes.end(), count, 0); }
    void Append(const void* data, size_t count)
    {
        const uint8_t* from = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), from, from + count);
    }
    void Append(const std::vector<uint8_t>& data) { Append(data.data(), data.size()); }
    // Overwrites a big-endian 32-bit field written earlier (a size known only later).
    void PatchBE32(size_t at, uint32_t v) { qlStoreBE32(m_bytes.data() + at, v); }
    void PatchBE16(size_t at, uint32_t v) { qlStoreBE16(m_bytes.data() + at, uint16_t(v)); }

private:
    // Appends count bytes that store fills in place.
    template <class Store>
    void Put(size_t count, Store store)
    {
        m_bytes.resize(m_bytes.size() + count);
        store(m_bytes.data() + m_bytes.size() - count);
    }

    std::vector<uint8_t> m_bytes;
};

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    explicit ByteReader(const std::vector<uint8_t>& data) : ByteReader(data.data(), data.size()) {}

    // False once any read or skip went past the end; every later read answers 0.
    bool ok() const { return m_ok; }
    size_t position() const { return m_pos; }
    size_t size() const { return m_size; }
    size_t remaining() const { return m_size - m_pos; }
    const uint8_t* here() const { return m_data + m_pos; }

    bool Skip(size_t count)
    {
        if (!Has(count))
            return false;
        m_pos += count;
        return true;
    }
    bool Seek(size_t to)
    {
        if (to > m_size) {
            m_ok = false;
            return false;
        }
        m_pos = to;
        return true;
    }
    bool Has(size_t count)
    {
        if (!m_ok || count > m_size - m_pos) {
            m_ok = false;
            return false;
        }
        return true;
    }
    uint8_t U8() { return Has(1) ? m_data[m_pos++] : 0; }
    uint16_t BE16() { return Has(2) ? Take16(qlLoadBE16(m_data + m_pos)) : 0; }
    uint32_t BE32() { return Has(4) ? Take32(qlLoadBE32(m_data + m_pos)) : 0; }
    uint16_t LE16() { return Has(2) ? Take16(qlLoadLE16(m_data + m_pos)) : 0; }
    uint32_t LE32() { return Has(4) ? Take32(qlLoadLE32(m_data + m_pos)) : 0; }
    float BEFloat()
    {
        uint32_t bits = BE32();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    std::string Code()
    {
        if (!Has(4))
            return std::string();
        std::string code(reinterpret_cast<const char*>(m_data + m_pos), 4);
        m_pos += 4;
        return code;
    }
    bool Read(void* to, size_t count)
    {
        if (!Has(count))
            return false;
        std::memcpy(to, m_data + m_pos, count);
        m_pos += count;
        return true;
    }

private:
    uint16_t Take16(int v)
    {
        m_pos += 2;
        return uint16_t(v);
    }
    uint32_t Take32(uint32_t v)
    {
        m_pos += 4;
        return v;
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};

}  // namespace platform
