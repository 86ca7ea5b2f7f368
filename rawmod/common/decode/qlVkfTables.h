// The Huffman table sets of VKF sensor data. The develop information names the set: 0 is A,
// 1 is B, anything else C.
#pragma once

#include <stdint.h>

struct qlVkfHuffmanTable {
    uint8_t counts[16];        // number of codes of length 1 ... 16
    const uint8_t* symbols;    // in code order
    int symbolCount;
};

struct qlVkfTableSet {
    qlVkfHuffmanTable first;    // value 0 of a block: a bit count
    qlVkfHuffmanTable second;   // values 1 ... 63: run and bit count
};

const qlVkfTableSet& qlVkfTableSetFor(uint32_t setNumber);
