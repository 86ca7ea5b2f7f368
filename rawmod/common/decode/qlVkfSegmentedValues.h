// The values of a frame's blocks decoded by several readers at once. The coded bytes are cut
// into segments; a reader after the first starts at a guessed block start in its segment, and
// each reader goes on past its segment's end until it stands where the next one stood before a
// block, in the same state: from there both decode alike, so the next reader's values are the
// frame's. A reader the one before never meets is dropped and its segment decoded by that one,
// so the values, and where a failure lies, are always those of one reader over all the data.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <vector>

#include "decode/qlVkfHuffman.h"

// The values of the blocks firstBlock ... firstBlock + blocks - 1, 64 to a block, as coded, and
// the first value of each of them.
struct qlVkfValueRun {
    uint32_t firstBlock;
    uint32_t blocks;
    uint16_t* values;
    const uint16_t* firsts;
};

class qlVkfSegmentedValues {
public:
    // data: every coded byte at hand, the first block starting at data[first]; endStatus: what
    // wanting bytes past them gives (0: there are none). blocks: the frame's.
    qlVkfSegmentedValues(const uint8_t* data, size_t size, size_t first, int32_t endStatus, const qlVkfHuffman& dc,
                         const qlVkfHuffman& ac, uint32_t blocks);
    ~qlVkfSegmentedValues();
    qlVkfSegmentedValues(const qlVkfSegmentedValues&) = delete;
    qlVkfSegmentedValues& operator=(const qlVkfSegmentedValues&) = delete;

    // Decodes with up to `segments` readers on the develop's workers, the bytes cut into
    // kSegmentsPerReader segments for each: 0, or 3 without memory.
    int32_t Decode(int32_t segments);

    // The runs in block order, together the blocks 0 ... Decoded() - 1.
    const std::vector<qlVkfValueRun>& Runs() const { return m_runs; }
    uint32_t Decoded() const { return m_decoded; }
    // 0 when every block decoded, else the failure decoding block Decoded().
    int32_t Status() const { return m_status; }

    // The smallest segment worth a reader of its own.
    static constexpr size_t kLeastSegmentBytes = 4096;
    // Segments a reader takes in turn: the blocks of a frame's bytes lie unevenly (smooth parts
    // code in fewer bytes), so even cuts by bytes leave one reader with many times the blocks of
    // another; many smaller segments, each taken by the next reader free, even out the readers.
    // A smooth sky codes a block in a twentieth of the bytes of foliage: with eight segments a
    // reader, the two holding a frame's sky held half its blocks, and the other readers waited
    // for them as long as the rest of the decode took.
    static constexpr size_t kSegmentsPerReader = 32;

    struct Segment;

private:
    void DecodeOwn(Segment& s, bool first);
    // Decodes on until s meets the decode of segment target (none: -1), passes it, fails or has cap blocks.
    void Follow(Segment& s, int32_t target, uint32_t cap);
    void Stitch();
    bool Step(Segment& s);
    uint64_t StateOf(const Segment& s) const;

    const uint8_t* m_data;
    size_t m_size;
    size_t m_first;
    int32_t m_endStatus;
    const qlVkfHuffman& m_dc;
    const qlVkfHuffman& m_ac;
    uint32_t m_blocks;
    std::vector<std::unique_ptr<Segment>> m_segments;
    std::vector<qlVkfValueRun> m_runs;
    uint32_t m_decoded = 0;
    int32_t m_status = 0;
};
