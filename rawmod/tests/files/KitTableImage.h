// A develop parameter table as the kit's cameras write it: little-endian 16-bit words addressed
// by byte offset, as the cameras' tuning sheets give them, with the four header words first.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace rawtest {

class KitTableImage {
public:
    KitTableImage(uint16_t id, uint16_t version, uint16_t bytes) : m_words(bytes / 2, 0)
    {
        m_words[0] = id;
        m_words[1] = version;
        m_words[2] = bytes;
        m_words[3] = 3;
    }
    // Consecutive signed words from a byte offset on; words beyond the table are dropped.
    void put(uint32_t byteOffset, std::initializer_list<int> values)
    {
        for (int v : values) {
            if (byteOffset / 2 < m_words.size())
                m_words[byteOffset / 2] = uint16_t(int16_t(v));
            byteOffset += 2;
        }
    }
    template <size_t N>
    void put(uint32_t byteOffset, const int (&values)[N])
    {
        for (size_t i = 0; i < N; ++i)
            put(byteOffset + 2 * uint32_t(i), {values[i]});
    }
    int16_t at(uint32_t byteOffset) const { return int16_t(m_words[byteOffset / 2]); }
    // Copies bytes of this table from one offset to another (records a camera keeps elsewhere).
    void move(uint32_t from, uint32_t to, uint32_t bytes)
    {
        const std::vector<uint16_t> copy(m_words.begin() + from / 2, m_words.begin() + (from + bytes) / 2);
        std::copy(copy.begin(), copy.end(), m_words.begin() + to / 2);
    }
    void clear(uint32_t from, uint32_t bytes) { std::fill_n(m_words.begin() + from / 2, bytes / 2, uint16_t(0)); }
    // The table cut or padded with zeros to another size; the size word follows.
    void resize(uint16_t bytes)
    {
        m_words.resize(bytes / 2, 0);
        m_words[2] = bytes;
    }
    void setHeader(uint16_t id, uint16_t version)
    {
        m_words[0] = id;
        m_words[1] = version;
    }

    const std::vector<uint16_t>& words() const { return m_words; }
    // The table as the file carries it: little-endian bytes.
    std::vector<uint8_t> bytes() const
    {
        std::vector<uint8_t> out;
        for (uint16_t w : m_words) {
            out.push_back(uint8_t(w));
            out.push_back(uint8_t(w >> 8));
        }
        return out;
    }
    // The words from 4 on that are not 0, as a file description lists them.
    std::vector<std::pair<uint16_t, uint16_t>> tuningWords() const
    {
        std::vector<std::pair<uint16_t, uint16_t>> out;
        for (size_t i = 4; i < m_words.size(); ++i)
            if (m_words[i] != 0)
                out.emplace_back(uint16_t(i), m_words[i]);
        return out;
    }

private:
    std::vector<uint16_t> m_words;
};

}  // namespace rawtest
