/*
 * Turns a table's code counts and symbols into the tree and both look-ups in one pass, shortest
 * codes first. Build has Insert place each code before filling its look-up entries, so a clash
 * leaves them part-filled.
 */
#include "decode/qlVkfHuffman.h"

bool qlVkfHuffman::Build(const qlVkfHuffmanTable& desc)
{
    for (Peek& p : m_look)
        p = {0, 0};
    for (Peek& p : m_wide)
        p = {0, 0};
    m_used = 1;
    m_pool[kRoot] = {{kNone, kNone}, kInner};
    uint32_t code = 0;
    int k = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < desc.counts[length - 1]; ++i, ++k) {
            // Three codes of length 1 fail here: the third would be 2, which needs two bits.
            if (k >= desc.symbolCount || code >= (1u << length))
                return false;
            const uint8_t symbol = desc.symbols[k];
            if (!Insert(code, length, symbol))
                return false;
            if (length <= 8) {
                const int spread = 1 << (8 - length);
                // Whatever bits follow must find the code: 101 fills the 32 entries 0xA0 to 0xBF.
                for (int j = 0; j < spread; ++j)
                    m_look[(code << (8 - length)) | j] = {uint8_t(length), symbol};
            }
            if (length <= kWideBits) {
                const int spread = 1 << (kWideBits - length);
                for (int j = 0; j < spread; ++j)
                    m_wide[(code << (kWideBits - length)) | j] = {uint8_t(length), symbol};
            }
            ++code;
        }
        // After 00 and 01 the next code is 2, which becomes 100 at length 3.
        code <<= 1;
    }
    return k == desc.symbolCount;
}

bool qlVkfHuffman::Insert(uint32_t code, int length, uint8_t symbol)
{
    int16_t node = kRoot;
    for (int bit = length - 1; bit >= 0; --bit) {
        if (m_pool[node].symbol != kInner)
            return false;  // a code inside another code
        const int side = (code >> bit) & 1;
        if (m_pool[node].child[side] == kNone) {
            if (m_used >= kPoolSize)
                return false;
            m_pool[m_used] = {{kNone, kNone}, kInner};
            m_pool[node].child[side] = int16_t(m_used++);
        }
        node = m_pool[node].child[side];
    }
    if (m_pool[node].child[0] != kNone || m_pool[node].child[1] != kNone)
        return false;
    // Replacing kInner makes the node a leaf, which no longer code may pass through.
    m_pool[node].symbol = symbol;
    return true;
}
