// Encodes a sensor mosaic the way a VKF file stores it: the two low bits of every sample
// packed four to a byte in raster order, then the upper ten bits as differences (even and odd
// predictors that start each line at 512) coded in blocks of 64 with JPEG-style Huffman codes,
// the first value of a block relative to the previous block's first value, and a zero byte
// stuffed after every 0xFF.
#pragma once

#include <cstdint>
#include <vector>

#include "ByteWriter.h"

namespace qltest {

struct SensorPlane {
    int width = 0;   // a multiple of 4, with width x height a multiple of 64
    int height = 0;
    std::vector<uint16_t> samples;  // 12-bit, raster order
    uint16_t at(int x, int y) const { return samples[size_t(y) * size_t(width) + size_t(x)]; }
};

struct EncodedSensorData {
    Bytes lowBits;   // width x height / 4 bytes
    Bytes coded;     // the bit stream, stuffed, padded with one bits
};

// How a camera family stores its samples: 12-bit ones with their two low bits packed apart in
// front of the coded data, or 10-bit ones coded whole (no low-bit area).
enum class SampleForm { LowBitsApart, TenBitWhole };

// tableSet: 0, 1 or 2 (sets A, B and C).
EncodedSensorData encodeSensorData(const SensorPlane& plane, int tableSet,
                                   SampleForm form = SampleForm::LowBitsApart);

// XORs every little-endian 32-bit word of the block with the key (scrambling and unscrambling
// are the same operation).
Bytes scrambleBlock(Bytes block, uint32_t key);

}  // namespace qltest
