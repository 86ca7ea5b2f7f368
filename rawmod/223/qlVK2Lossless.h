// Decoding the sensor strip of a VK2 file: a lossless JPEG stream of two interleaved components
// (Huffman-coded differences, byte stuffing, no restart intervals) whose samples fill the plane
// in vertical slices. The decoder keeps its state on the caller's stack and trusts nothing of
// the strip: every segment, table, slice and bit it reads is checked to lie inside the strip
// and the plane first.
#pragma once

#include <stdint.h>

#include "info/qlDevelopInfo.h"
#include "qlEC223DevelopInfo.h"
#include "qllStream.h"

namespace ec223 {

// A node of a Huffman code tree: a node whose bit-0 child is null is a leaf holding a
// difference category.
struct qlVK2HuffNode {
    qlVK2HuffNode* child[2];
    int32_t symbol;
};

enum { QL_VK2_HUFFMAN_NODES = 2048 };

struct qlVK2LosslessState {
    qlVK2HuffNode nodes[QL_VK2_HUFFMAN_NODES];
    qlVK2HuffNode* nextFree;
    qlVK2HuffNode* root[2];  // the trees of table 0 and table 1
    uint32_t dataOffset;     // the first entropy-coded byte, from the strip's start
    uint32_t samplesPerRow;  // twice the frame's samples per line
    uint32_t rows;
};

struct qlVK2SliceInfo {
    uint32_t stripOffset;
    uint32_t stripLength;
    uint16_t sliceCount;      // slices of sliceWidth (at least one), then lastSliceWidth ones
    uint16_t sliceWidth;
    uint16_t lastSliceWidth;
};

// Walks the marker segments after the start-of-image marker up to the start of scan: the frame
// size from SOF3, the trees from DHT, the entropy data offset from SOS; other segments are
// skipped. 0, or 2 when a segment runs past the strip or holds more than 255 payload bytes, a
// marker is not one, a table's counts or symbols run past its segment, the trees need more
// nodes than the pool holds, or the scan starts without a frame or a table before it.
int32_t qlVK2ReadJpegMarkers(const uint8_t* strip, uint32_t length, qlVK2LosslessState& state);

// Builds one table's tree below a node taken from the pool (T.81 Annex C codes: shorter codes
// first, bit 0 before bit 1); counts are the table's 16 code counts, followed by its symbols.
// Called with depth 0, which restarts the symbol index. The address past the table's symbols,
// or null when the pool [nextFree, poolEnd) runs out.
const uint8_t* qlVK2BuildHuffmanTree(qlVK2HuffNode*& nextFree, const qlVK2HuffNode* poolEnd, const uint8_t* counts,
                                     int32_t depth, int32_t& symbolIndex);

// 0 when the slices cut rows of samplesPerRow exactly, slice i from column i x slice width: a
// zero width, slices reaching past the row or not reaching its end, or slices after the first
// last one (which would start where none ends) give 2.
int32_t qlVK2CheckSlices(const qlVK2SliceInfo& slices, uint32_t samplesPerRow);

// Decodes samplesPerRow x rows samples of the strip (length bytes) into samples, placed slice
// by slice. 0, or 2 for damaged data: a code no symbol uses, a category above the 12 of the
// cameras' samples, a sample outside 0 ... 4095, a code that needs bits past the strip's end,
// or more than a few bytes of the strip left behind the last sample. The slices must have
// passed qlVK2CheckSlices.
int32_t qlVK2DecodeLossless(const uint8_t* strip, uint32_t length, const qlVK2SliceInfo& slices,
                            const qlVK2LosslessState& state, uint16_t* samples);

// Reads the strip of the file and writes its decoded plane (rows of 16-bit samples in the
// host's order) from the plane stream's start. The frame must be the sensor layout's size
// (twice the samples per line across, its lines down). 0; 98 for a stream without the
// operations needed; 3 without memory; 2 for a strip that is empty, cut short by the file or
// damaged (above); else a stream's status.
int32_t qlVK2DecodeRawStrip(qllStream* source, const qlVK2developInfo& info, qllStream* plane);

// The framework's decoder hook: the strip's offset and length are the first two decoder words of
// the framework's reading, its slices and frame the slice and sensor fields. No progress is
// reported.
int32_t qlVK2DecodeSensor(qllStream* source, const qlDevelopInfo& info, qllStream* plane, const qllStream* progress);

}  // namespace ec223
