// Writes the sensor strip of a VK2 file: a lossless JPEG stream (start of frame SOF3, Huffman
// tables, start of scan, entropy-coded differences with byte stuffing) of two interleaved
// components whose samples lie in vertical slices of the plane. Written from the format: code
// lengths and codes as T.81 Annex C assigns them, prediction from the sample two before in
// coded order and, at a row's start, from the first sample of that component in the coded row
// above (2048 for the first row).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "ByteWriter.h"

namespace qltest {

// One Huffman table as a DHT segment holds it: the number of codes of each length 1 ... 16 and
// the symbols (difference categories) in code order.
struct LosslessHuffmanTable {
    std::array<uint8_t, 16> counts{};
    Bytes symbols;
};

// Categories 0 ... 16, from 2 bits (category 0) to 14 bits (category 16); the all-ones code of
// 14 bits is left unused.
LosslessHuffmanTable losslessTableA();
// The same lengths with categories 0 and 1 swapped, so that a decode with the wrong table shows.
LosslessHuffmanTable losslessTableB();

// How the plane's columns are cut: slices 0 ... count - 1 (at least one) are width samples
// wide, every further one lastWidth.
struct StripSlices {
    uint16_t count = 1;
    uint16_t width = 0;
    uint16_t lastWidth = 0;
};

// The plane's samples (rows of width 16-bit samples) in the order the strip codes them: slice
// after slice, each slice's rows top to bottom. The slices must cover the width exactly.
std::vector<uint16_t> slicedOrder(const std::vector<uint16_t>& plane, int width, int rows, const StripSlices& slices);

// Writes bits most significant first, a zero byte after every 0xFF, and pads the last byte
// with one bits.
class EntropyWriter {
public:
    void bits(uint32_t value, int count);
    Bytes finish();

private:
    Bytes out_;
    uint32_t pending_ = 0;
    int count_ = 0;
};

// The T.81 category of a difference: the bit length of its magnitude (16 for 32768).
int differenceCategory(int32_t difference);

// The entropy-coded differences of samples in coded order, samplesPerRow to a coded row,
// with table c for the samples of component c (one table: both components).
Bytes losslessEntropyData(const std::vector<uint16_t>& coded, int samplesPerRow,
                          const std::vector<LosslessHuffmanTable>& tables);

// A marker segment: marker, the length (payload + 2), payload; all big-endian.
Bytes markerSegment(uint16_t marker, const Bytes& payload);
Bytes sof3Segment(uint16_t lines, uint16_t samplesPerLine);
// One DHT segment defining tables 0, 1, ... in order.
Bytes dhtSegment(const std::vector<LosslessHuffmanTable>& tables);
Bytes sosSegment();

struct LosslessStripOptions {
    // Table 0 codes component 0, table 1 component 1; a single table codes both.
    std::vector<LosslessHuffmanTable> tables = {losslessTableA(), losslessTableB()};
    // Segments written between the start-of-image marker and SOF3 (application data,
    // comments), each complete with marker and length.
    std::vector<Bytes> leadingSegments;
    // The frame size SOF3 states when it is not the plane's (rows; samples per line, which is
    // half the plane's width).
    std::optional<uint16_t> frameLines, frameSamplesPerLine;
    bool endOfImage = true;
};

// The whole strip of a plane of rows x width samples (width even) cut into slices.
Bytes losslessStrip(const std::vector<uint16_t>& plane, int width, int rows, const StripSlices& slices,
                    const LosslessStripOptions& options = {});

}  // namespace qltest
