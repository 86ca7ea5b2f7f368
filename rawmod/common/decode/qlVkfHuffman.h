// A Huffman table of VKF sensor data made ready for decoding: codes assigned as in JPEG, an
// 8-bit and a 12-bit look-up for the short codes and a code tree for the long ones.
#pragma once

#include <stdint.h>

#include "decode/qlVkfTables.h"

class qlVkfHuffman {
public:
    static constexpr int kPoolSize = 512;
    static constexpr uint8_t kInner = 0xFF;  // no table holds the symbol 0xFF
    static constexpr int16_t kNone = -1;
    static constexpr int kWideBits = 12;

    struct Node {
        int16_t child[2];
        uint8_t symbol;
    };
    struct Peek {
        uint8_t length;  // 0: the code is longer than the look-up's bits
        uint8_t symbol;
    };

    // False when the code lengths do not describe a prefix code that fits the pool.
    bool Build(const qlVkfHuffmanTable& desc);

    const Peek& Look(uint8_t next8) const { return m_look[next8]; }
    // Every code of up to kWideBits bits, told by the next kWideBits bits (the low bits of next).
    const Peek& LookWide(uint32_t next) const { return m_wide[next & ((1u << kWideBits) - 1)]; }
    const Node& At(int16_t node) const { return m_pool[node]; }
    static constexpr int16_t kRoot = 0;

private:
    bool Insert(uint32_t code, int length, uint8_t symbol);

    Peek m_look[256] = {};
    Peek m_wide[1 << kWideBits] = {};
    Node m_pool[kPoolSize] = {};
    int m_used = 0;
};
