#include "qlVK2Lossless.h"

#include <cstring>
#include <memory>
#include <new>

#include "memory/qlHandleMemory.h"
#include "qlEC223Records.h"
#include "qlRawModStatus.h"
#include "bytes/qlByteOrder.h"

namespace ec223 {

namespace {

constexpr uint16_t kSof3 = 0xFFC3, kDht = 0xFFC4, kSos = 0xFFDA;
constexpr uint32_t kMostPayload = 255;
// The first-row predictor of 12-bit samples: 2 to the power 12 - 1.
constexpr int32_t kFirstRowPredictor = 2048;
// The cameras' samples are 12-bit: a larger difference needs a category above 12, and a sample
// outside 0 ... 4095 or a code no symbol uses comes only of damaged data.
constexpr int32_t kLargestCategory = 12;
constexpr int32_t kLargestSample = 4095;
constexpr int32_t kNoSymbol = -1;
// What a strip may hold behind its last code: the padding bits, the end-of-image marker and a
// few bytes of the camera's alignment.
constexpr uint64_t kMostTrailingBytes = 16;

uint16_t be16(const uint8_t* p)
{
    return qlLoadBE16(p);
}

// Reads DHT's tables into the pool, which each segment starts afresh; a segment with a single
// table codes both components with it. A class/identifier byte above 1 ends the list.
int32_t readTables(const uint8_t* payload, uint32_t bytes, qlVK2LosslessState& s)
{
    s.nextFree = s.nodes;
    s.root[0] = s.root[1] = nullptr;
    const qlVK2HuffNode* poolEnd = s.nodes + QL_VK2_HUFFMAN_NODES;
    uint32_t used = 0;
    while (used < bytes) {
        const uint8_t id = payload[used];
        if (id > 1)
            break;
        if (bytes - used < 17)
            return QL_RAW_CORRUPT;
        const uint8_t* counts = payload + used + 1;
        uint32_t symbols = 0;
        for (int i = 0; i < 16; ++i)
            symbols += counts[i];
        if (bytes - used - 17 < symbols)
            return QL_RAW_CORRUPT;
        s.root[id] = s.nextFree;
        int32_t index = 0;
        if (!qlVK2BuildHuffmanTree(s.nextFree, poolEnd, counts, 0, index))
            return QL_RAW_CORRUPT;
        used += 17 + symbols;
    }
    if (!s.root[0] && !s.root[1])
        return QL_RAW_CORRUPT;
    if (!s.root[0])
        s.root[0] = s.root[1];
    if (!s.root[1])
        s.root[1] = s.root[0];
    return 0;
}

// The entropy-coded bits, most significant first, kept between 25 and 32 deep so that a code
// and its extra bits never wait for a load. A 0xFF byte is data and the byte after it is
// dropped. Past the strip's end zero bytes are loaded and counted: a bit taken from them means
// the strip ended before its samples did.
class BitReader {
public:
    BitReader(const uint8_t* data, const uint8_t* end) : m_p(data), m_end(end)
    {
        while (m_count <= 24)
            Load();
    }

    uint32_t Bit()
    {
        const uint32_t b = (m_buffer >> (m_count - 1)) & 1;
        --m_count;
        while (m_count <= 24)
            Load();
        return b;
    }

    // n bits at once, n at most 25: the buffer holds more than 24 between calls. The bytes are
    // loaded as a bit at a time would load them, so the reader's state afterwards is the same.
    uint32_t Bits(int32_t n)
    {
        if (n <= 0)
            return 0;
        const uint32_t v = (m_buffer >> (m_count - n)) & ((uint32_t(1) << n) - 1);
        m_count -= n;
        while (m_count <= 24)
            Load();
        return v;
    }

    // The next eight bits, left where they are.
    uint32_t Peek8() const { return (m_buffer >> (m_count - 8)) & 0xFF; }
    // The next twelve.
    uint32_t Peek12() const { return (m_buffer >> (m_count - 12)) & 0xFFF; }

    bool PastEnd() const { return uint64_t(m_count) < 8 * uint64_t(m_invented); }
    // The strip's bytes not yet taken: those not loaded and the whole bytes held.
    uint64_t Unread() const { return uint64_t(m_end - m_p) + uint64_t(m_count / 8) - m_invented; }

private:
    void Load()
    {
        uint8_t b = 0;
        if (m_p < m_end) {
            b = *m_p++;
            if (b == 0xFF && m_p < m_end)
                ++m_p;
        } else {
            ++m_invented;
        }
        m_buffer = m_buffer << 8 | b;
        m_count += 8;
    }

    const uint8_t* m_p;
    const uint8_t* m_end;
    uint32_t m_buffer = 0;
    int32_t m_count = 0;
    uint32_t m_invented = 0;
};

}  // namespace

const uint8_t* qlVK2BuildHuffmanTree(qlVK2HuffNode*& nextFree, const qlVK2HuffNode* poolEnd, const uint8_t* counts,
                                     int32_t depth, int32_t& symbolIndex)
{
    if (depth == 0)
        symbolIndex = 0;
    if (nextFree >= poolEnd)
        return nullptr;
    qlVK2HuffNode* node = nextFree++;
    *node = qlVK2HuffNode{};
    int32_t length = 0, total = 0;
    for (int32_t l = 1; l <= 16 && length == 0; ++l) {
        total += counts[l - 1];
        if (symbolIndex < total)
            length = l;
    }
    // Every symbol placed: the rest of the tree is empty leaves, codes that no symbol uses.
    if (length == 0) {
        node->symbol = kNoSymbol;
        return counts + 16 + symbolIndex;
    }
    if (length > depth) {
        for (qlVK2HuffNode*& child : node->child) {
            child = nextFree;
            if (!qlVK2BuildHuffmanTree(nextFree, poolEnd, counts, depth + 1, symbolIndex))
                return nullptr;
        }
    } else {
        node->symbol = counts[16 + symbolIndex];
        ++symbolIndex;
    }
    return counts + 16 + symbolIndex;
}

int32_t qlVK2ReadJpegMarkers(const uint8_t* strip, uint32_t length, qlVK2LosslessState& s)
{
    bool frame = false, tables = false;
    uint32_t at = 2;  // past the start-of-image marker, which is not looked at
    while (length >= 4 && at <= length - 4) {
        const uint16_t marker = be16(strip + at);
        const uint32_t payload = uint16_t(be16(strip + at + 2) - 2);
        if (marker <= 0xFF00 || payload > kMostPayload || payload > length - at - 4)
            return QL_RAW_CORRUPT;
        const uint8_t* p = strip + at + 4;
        at += 4 + payload;
        if (marker == kSof3) {
            if (payload < 5)
                return QL_RAW_CORRUPT;
            s.rows = be16(p + 1);
            s.samplesPerRow = 2u * be16(p + 3);
            frame = s.rows && s.samplesPerRow;
        } else if (marker == kDht) {
            if (const int32_t st = readTables(p, payload, s))
                return st;
            tables = true;
        } else if (marker == kSos) {
            if (!frame || !tables)
                return QL_RAW_CORRUPT;
            s.dataOffset = at;
            return 0;
        }
    }
    return QL_RAW_CORRUPT;
}

int32_t qlVK2CheckSlices(const qlVK2SliceInfo& c, uint32_t samplesPerRow)
{
    // Slice i starts at column i x slice width: the slices must lie side by side from column 0
    // to the row's end, so every slice but the final one is slice width wide.
    const uint32_t regular = c.sliceCount > 1 ? c.sliceCount : 1;
    uint64_t x = 0;
    for (uint32_t i = 0; x < samplesPerRow; ++i) {
        const uint32_t w = i < regular ? c.sliceWidth : c.lastSliceWidth;
        if (w == 0 || uint64_t(i) * c.sliceWidth != x)
            return QL_RAW_CORRUPT;
        x += w;
    }
    return x == samplesPerRow ? 0 : QL_RAW_CORRUPT;
}

namespace {

// Where eight bits lead from a tree's root: the node reached (a leaf, or the node the ninth bit
// continues from) and the bits taken. A code that leaves the tree keeps the walk a bit at a time.
struct qlVK2EightBitStep {
    const qlVK2HuffNode* node;
    int32_t bits;
};

void qlVK2MakeEightBitSteps(const qlVK2HuffNode* root, qlVK2EightBitStep* steps)
{
    for (uint32_t prefix = 0; prefix < 256; ++prefix) {
        const qlVK2HuffNode* node = root;
        int32_t taken = 0;
        while (node && taken < 8 && node->child[0]) {
            const qlVK2HuffNode* next = node->child[(prefix >> (7 - taken)) & 1];
            if (!next)
                break;
            node = next;
            ++taken;
        }
        steps[prefix] = {node, taken};
    }
}

// The difference of a category's bits v: those with the top bit set stand for themselves, the
// others for the negative values below.
int32_t categoryDifference(int32_t v, int32_t category)
{
    return (v >> (category - 1)) ? v : v - (1 << category) + 1;
}

// A code and the difference bits behind it that fit in twelve bits together: the bits they take
// and the difference, had from one look at the next twelve bits where the walk and the read of
// the difference take two. bits -1: the code or its difference reaches further, or leaves the
// tree, and takes the long road.
struct qlVK2ShortCode {
    int16_t difference;
    int8_t bits;
};

constexpr int32_t kShortCodeBits = 12;

void qlVK2MakeShortCodes(const qlVK2HuffNode* root, qlVK2ShortCode* codes)
{
    for (uint32_t prefix = 0; prefix < (uint32_t(1) << kShortCodeBits); ++prefix) {
        codes[prefix] = {0, -1};
        const qlVK2HuffNode* node = root;
        int32_t taken = 0;
        while (node && node->child[0] && taken < kShortCodeBits)
            node = node->child[(prefix >> (kShortCodeBits - 1 - taken++)) & 1];
        if (!node || node->child[0])
            continue;
        const int32_t category = node->symbol;
        if (category < 0 || category > kLargestCategory || taken + category > kShortCodeBits)
            continue;
        const int32_t v = int32_t((prefix >> (kShortCodeBits - taken - category)) & ((uint32_t(1) << category) - 1));
        codes[prefix] = {int16_t(category > 0 ? categoryDifference(v, category) : 0), int8_t(taken + category)};
    }
}

}  // namespace

int32_t qlVK2DecodeLossless(const uint8_t* strip, uint32_t length, const qlVK2SliceInfo& c,
                            const qlVK2LosslessState& s, uint16_t* samples)
{
    BitReader bits(strip + s.dataOffset, strip + length);
    // Eight bits of a code a step where a bit a step walked the tree: the same bits are taken.
    qlVK2EightBitStep steps[2][256];
    qlVK2MakeEightBitSteps(s.root[0], steps[0]);
    qlVK2MakeEightBitSteps(s.root[1], steps[1]);
    qlVK2ShortCode shortCodes[2][uint32_t(1) << kShortCodeBits];
    qlVK2MakeShortCodes(s.root[0], shortCodes[0]);
    qlVK2MakeShortCodes(s.root[1], shortCodes[1]);
    int32_t rowStart[2] = {kFirstRowPredictor, kFirstRowPredictor};
    int32_t running[2] = {0, 0};
    const uint64_t spr = s.samplesPerRow;
    uint64_t n = 0, x0 = 0;
    uint32_t slice = 0, w = c.sliceWidth;
    // The sample's row and column in its slice, counted along rather than divided out of n.
    uint64_t sliceRow = 0, sliceColumn = 0;
    for (uint32_t row = 0; row < s.rows; ++row) {
        for (uint32_t k = 0; k < s.samplesPerRow; ++k) {
            const uint32_t comp = k & 1;
            int32_t difference = 0;
            const qlVK2ShortCode quick = shortCodes[comp][bits.Peek12()];
            if (quick.bits >= 0) {
                // The reader loads the same bytes whether it takes the bits at once or in two.
                bits.Bits(quick.bits);
                difference = quick.difference;
            } else {
                const qlVK2EightBitStep& step = steps[comp][bits.Peek8()];
                bits.Bits(step.bits);
                const qlVK2HuffNode* node = step.node;
                while (node->child[0])
                    node = node->child[bits.Bit()];
                const int32_t category = node->symbol;
                if (category < 0 || category > kLargestCategory)
                    return QL_RAW_CORRUPT;
                if (category > 0)
                    difference = categoryDifference(int32_t(bits.Bits(category)), category);
            }
            if (bits.PastEnd())
                return QL_RAW_CORRUPT;
            int32_t value;
            if (k < 2) {
                value = int32_t(uint32_t(rowStart[comp]) + uint32_t(difference));
                rowStart[comp] = value;
            } else {
                value = int32_t(uint32_t(running[comp]) + uint32_t(difference));
            }
            if (value < 0 || value > kLargestSample)
                return QL_RAW_CORRUPT;
            running[comp] = value;
            samples[sliceRow * spr + x0 + sliceColumn] = uint16_t(value);
            if (++sliceColumn == w)
                sliceColumn = 0, ++sliceRow;
            if (++n == uint64_t(s.rows) * w) {
                n = 0, sliceRow = 0, sliceColumn = 0;
                ++slice;
                x0 = uint64_t(slice) * c.sliceWidth;
                w = slice < c.sliceCount ? c.sliceWidth : c.lastSliceWidth;
            }
        }
    }
    // Codes that leave more of the strip than its end holds have lost their place in it.
    return bits.Unread() > kMostTrailingBytes ? QL_RAW_CORRUPT : 0;
}

int32_t qlVK2DecodeRawStrip(qllStream* source, const qlVK2developInfo& info, qllStream* plane)
{
    if (!source || !source->open || !source->seek || !source->read || !source->close || !plane || !plane->open ||
        !plane->write || !plane->close)
        return QL_RAW_MISSING;
    const uint32_t length = info.rawStripByteCount;
    if (length == 0)
        return QL_RAW_CORRUPT;
    qlMemBlock<uint8_t> strip(static_cast<uint8_t*>(qlAllocMem(length)));
    if (!strip)
        return QL_RAW_NO_MEMORY;
    // The state holds the 48 KB tree pool, which a develop task's stack need not carry.
    std::unique_ptr<qlVK2LosslessState> state(new (std::nothrow) qlVK2LosslessState());
    if (!state)
        return QL_RAW_NO_MEMORY;
    const qlVK2SliceInfo slices = {info.rawStripOffset, length, info.rawSlices[0], info.rawSlices[1],
                                   info.rawSlices[2]};
    qllStatus st = 0;
    source->open(source->context, QLL_OPEN_READ, &st);
    if (st)
        return st;
    const auto decode = [&]() -> int32_t {
        qllStatus status = 0;
        if (slices.stripOffset > uint32_t(INT32_MAX))
            return QL_RAW_CORRUPT;
        source->seek(source->context, QLL_SEEK_START, int32_t(slices.stripOffset), &status);
        if (status)
            return status;
        uint32_t got = length;
        source->read(source->context, strip.get(), &got, &status);
        if (status)
            return status;
        if (got != length)
            return QL_RAW_CORRUPT;
        if (const int32_t s = qlVK2ReadJpegMarkers(strip.get(), length, *state))
            return s;
        // The plane is read back rows of the sensor layout's width.
        if (state->samplesPerRow != info.sensorLayout.width || state->rows != info.sensorLayout.height)
            return QL_RAW_CORRUPT;
        if (const int32_t s = qlVK2CheckSlices(slices, state->samplesPerRow))
            return s;
        const uint64_t bytes = 2 * uint64_t(state->samplesPerRow) * state->rows;
        if (bytes > UINT32_MAX)
            return QL_RAW_NO_MEMORY;
        qlMemBlock<uint8_t> samples(static_cast<uint8_t*>(qlAllocMem(uint32_t(bytes))));
        if (!samples)
            return QL_RAW_NO_MEMORY;
        if (const int32_t s =
                qlVK2DecodeLossless(strip.get(), length, slices, *state, reinterpret_cast<uint16_t*>(samples.get())))
            return s;
        plane->open(plane->context, QLL_OPEN_WRITE, &status);
        if (status)
            return status;
        uint32_t put = uint32_t(bytes);
        plane->write(plane->context, samples.get(), &put, &status);
        const int32_t closed = qlCloseStream(plane);
        if (status)
            return status;
        if (put != bytes)
            return QL_RAW_NO_MEMORY;
        return closed;
    };
    const int32_t result = decode();
    qlCloseStream(source);
    return result;
}

int32_t qlVK2DecodeSensor(qllStream* source, const qlDevelopInfo& info, qllStream* plane, const qllStream*)
{
    std::unique_ptr<qlVK2developInfo> record(new (std::nothrow) qlVK2developInfo{});
    if (!record)
        return QL_RAW_NO_MEMORY;
    record->sensorLayout = info.sensor;
    record->rawStripOffset = info.decoder[0];
    record->rawStripByteCount = info.decoder[1];
    std::memcpy(record->rawSlices, info.slices, sizeof record->rawSlices);
    return qlVK2DecodeRawStrip(source, *record, plane);
}

}  // namespace ec223
