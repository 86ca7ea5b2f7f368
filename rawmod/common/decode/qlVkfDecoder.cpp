#include "decode/qlVkfDecoder.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "decode/qlVkfHuffman.h"
#include "decode/qlVkfSensorRecord.h"
#include "memory/qlHandleMemory.h"
#include "qlRawModStatus.h"

namespace {

constexpr uint32_t kSlabSamples = QL_VKF_SLAB_BYTES / 2;
constexpr uint32_t kPredictorStart = 512;

// One decode's state; made per call, so decodes of two RAW objects never share it.
class qlVkfDecoder {
public:
    qlVkfDecoder(qllStream* source, const qlDevelopInfo& info, qllStream* plane, const qllStream* progress,
                 const qlVkfSampleForm& form)
        : m_source(source), m_info(info), m_plane(plane), m_progress(form.reportsProgress ? progress : nullptr),
          m_form(form)
    {
    }
    ~qlVkfDecoder() { EndDecode(); }

    int32_t Decode();

private:
    int32_t Prepare();
    int32_t DecodeBlocks();
    void EndDecode();
    int32_t FillBits();
    bool TakeWholeBytes();
    int32_t DecodeSymbol(const qlVkfHuffman& table, uint8_t* symbol);
    int32_t DecodeValue(const qlVkfHuffman& table, uint8_t* symbol, int32_t* value);
    int32_t TakeBits(int count, uint32_t* bits);
    int32_t Extend(int count, int32_t* value);
    int32_t DecodeDiff();
    int32_t DecodeBlock();
    int32_t FlushSlab(uint32_t samples, bool report);

    qllStream* m_source;
    const qlDevelopInfo& m_info;
    qllStream* m_plane;
    const qllStream* m_progress;
    qlVkfSampleForm m_form;
    bool m_sourceOpened = false;
    bool m_planeOpened = false;

    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint8_t* m_lowBits = nullptr;
    uint8_t* m_chunk = nullptr;
    const uint8_t* m_next = nullptr;   // the next coded byte to take
    const uint8_t* m_end = nullptr;
    bool m_skipNext = false;           // a stuffing byte is still to be skipped
    bool m_sourceDry = false;
    // With a bounded record: the bytes of it not yet read into the chunk.
    uint64_t m_unread = UINT64_MAX;
    uint16_t* m_out = nullptr;
    uint32_t m_outCount = 0;
    uint64_t m_bits = 0;  // the next coded bit is bit m_bitCount - 1
    int m_bitCount = 0;
    int32_t m_values[64] = {};
    qlVkfHuffman m_first;
    qlVkfHuffman m_second;
    uint16_t m_progressStep = 100;
};

void readSource(qllStream* s, void* buffer, uint32_t* length, qllStatus* status)
{
    *status = 0;
    s->read(s->context, buffer, length, status);
}

int32_t qlVkfDecoder::Decode()
{
    if (const int32_t s = Prepare())
        return s;
    if (const int32_t s = DecodeBlocks())
        return s;
    if (m_form.boundedByRecord && !m_form.anyPadding) {
        const uint64_t left = uint64_t(m_end - m_next) + m_unread + uint32_t(m_bitCount / 8);
        if (left > kVkfPaddingBytes)
            return QL_RAW_CORRUPT;
    }
    return FlushSlab(m_outCount, false);
}

int32_t qlVkfDecoder::Prepare()
{
    qllStream* src = m_source;
    if (!src || !src->open || !src->read || !src->seek || !src->close)
        return QL_RAW_MISSING;
    qllStatus status = 0;
    src->open(src->context, QLL_OPEN_READ, &status);
    if (status)
        return status;
    m_sourceOpened = true;
    qllStream* plane = m_plane;
    if (!plane || !plane->open || !plane->write || !plane->seek || !plane->close)
        return QL_RAW_MISSING;
    plane->open(plane->context, QLL_OPEN_WRITE, &status);
    if (status)
        return QL_RAW_PLANE_REFUSED;
    m_planeOpened = true;

    m_width = m_info.sensor.width;
    m_height = m_info.sensor.height;
    const uint32_t lowBytes = m_form.lowBitArea ? m_width * m_height / 4 : 0;
    // Every fourth sample closes a group that the line bookkeeping relies on, and the blocks of
    // 64 samples must fill the frame: a record that says otherwise cannot be this data's.
    if (m_width == 0 || m_height == 0 || m_width % 4 != 0 || (m_width * m_height) % 64 != 0 ||
        lowBytes > uint32_t(INT32_MAX) - QL_VKF_HEADER_BYTES)
        return QL_RAW_CORRUPT;
    if (lowBytes) {
        m_lowBits = static_cast<uint8_t*>(qlAllocMem(lowBytes));
        if (!m_lowBits)
            return QL_RAW_NO_MEMORY;
        src->seek(src->context, QLL_SEEK_START, QL_VKF_HEADER_BYTES, &status);
        if (status)
            return status;
        uint32_t got = lowBytes;
        readSource(src, m_lowBits, &got, &status);
        if (status)
            return status;
        if (got != lowBytes)
            return QL_RAW_CORRUPT;
    }

    if (m_form.boundedByRecord) {
        uint32_t record = 0;
        if (const int32_t s = qlVkfSensorRecordBytes(src, &record))
            return s;
        if (record < lowBytes)
            return QL_RAW_CORRUPT;
        m_unread = record - lowBytes;
    }

    m_chunk = static_cast<uint8_t*>(qlAllocMem(QL_VKF_CHUNK_BYTES));
    if (!m_chunk)
        return QL_RAW_NO_MEMORY;
    src->seek(src->context, QLL_SEEK_START, int32_t(QL_VKF_HEADER_BYTES + lowBytes), &status);
    if (status)
        return status;
    uint32_t got = uint32_t(std::min<uint64_t>(QL_VKF_CHUNK_BYTES, m_unread));
    readSource(src, m_chunk, &got, &status);
    if (status)
        return status;
    if (m_unread != UINT64_MAX)
        m_unread -= std::min<uint64_t>(got, m_unread);
    // The first chunk must at least reach the first coded byte; a short one is the end of the
    // file, which holds the data of a small sensor whole.
    const uint64_t start = uint64_t(m_info.decoder[1]) + m_info.decoder[2];
    if (start >= got)
        return QL_RAW_CORRUPT;

    const qlVkfTableSet& set = qlVkfTableSetFor(m_info.decoder[0]);
    if (!m_first.Build(set.first) || !m_second.Build(set.second))
        return QL_RAW_CORRUPT;

    m_out = static_cast<uint16_t*>(qlAllocBlock(QL_VKF_SLAB_BYTES));
    if (!m_out)
        return QL_RAW_NO_MEMORY;

    m_next = m_chunk + start;
    m_end = m_chunk + got;
    m_bits = *m_next;
    m_bitCount = 8;
    m_skipNext = *m_next == 0xFF;
    ++m_next;
    return 0;
}

int32_t qlVkfDecoder::DecodeBlocks()
{
    const uint32_t blocks = m_width * m_height / 64;
    // Sums wrap instead of overflowing: only the low 14 bits of a sample are stored, and those
    // are the same as with unbounded sums, whatever damaged data makes of the predictors.
    uint32_t dcCarry = 0;
    uint32_t column = 0;
    uint32_t even = kPredictorStart;
    uint32_t odd = kPredictorStart;
    const uint8_t* low = m_lowBits;
    for (uint32_t b = 0; b < blocks; ++b) {
        std::memset(m_values, 0, sizeof m_values);
        if (const int32_t s = DecodeDiff())
            return s;
        if (const int32_t s = DecodeBlock())
            return s;
        dcCarry += uint32_t(m_values[0]);
        m_values[0] = int32_t(dcCarry);
        for (int g = 0; g < 64; g += 4) {
            const uint8_t l = low ? *low++ : 0;
            const uint32_t s0 = even + uint32_t(m_values[g]);
            const uint32_t s1 = odd + uint32_t(m_values[g + 1]);
            const uint32_t s2 = s0 + uint32_t(m_values[g + 2]);
            const uint32_t s3 = s1 + uint32_t(m_values[g + 3]);
            uint16_t* o = m_out + m_outCount;
            if (low) {
                o[0] = uint16_t((s0 << 2) | (l & 3));
                o[1] = uint16_t((s1 << 2) | ((l >> 2) & 3));
                o[2] = uint16_t((s2 << 2) | ((l >> 4) & 3));
                o[3] = uint16_t((s3 << 2) | (l >> 6));
            } else {
                o[0] = uint16_t(s0);
                o[1] = uint16_t(s1);
                o[2] = uint16_t(s2);
                o[3] = uint16_t(s3);
            }
            m_outCount += 4;
            column += 4;
            if (column < m_width) {
                even = s2;
                odd = s3;
            } else {
                column -= m_width;
                even = odd = kPredictorStart;
            }
        }
        if (m_outCount == kSlabSamples) {
            if (const int32_t s = FlushSlab(kSlabSamples, true))
                return s;
        }
    }
    return 0;
}

int32_t qlVkfDecoder::FlushSlab(uint32_t samples, bool report)
{
    qllStatus status = 0;
    uint32_t length = samples * 2;
    if (length) {
        m_plane->write(m_plane->context, m_out, &length, &status);
        if (status)
            return status;
        if (length != samples * 2)
            return QL_RAW_CANNOT_GROW;
    }
    m_outCount = 0;
    if (report && m_progress && m_progress->progress && m_progress->progressMode == QLL_PROGRESS_EVERY_STEP) {
        m_progress->progress(m_progress->context, uint16_t(m_progressStep / 20), &status);
        ++m_progressStep;
        if (status)
            return status;
    }
    return 0;
}

void qlVkfDecoder::EndDecode()
{
    qlFreeMem(m_lowBits);
    qlFreeMem(m_chunk);
    qlFreeMem(m_out);
    m_lowBits = m_chunk = nullptr;
    m_out = nullptr;
    qllStatus ignored = 0;
    if (m_sourceOpened)
        m_source->close(m_source->context, &ignored);
    if (m_planeOpened)
        m_plane->close(m_plane->context, &ignored);
    m_sourceOpened = m_planeOpened = false;
}

// Eight bytes of the chunk without a 0xFF among them hold no stuffing byte: the whole bytes the
// buffer has room for are taken from them at once. False when the chunk's end or a 0xFF is near.
[[gnu::always_inline]] inline bool qlVkfDecoder::TakeWholeBytes()
{
    if (m_skipNext || m_end - m_next < 8)
        return false;
    uint64_t word = 0;
    std::memcpy(&word, m_next, 8);
    const uint64_t inverted = ~word;
    if (((inverted - 0x0101010101010101ull) & ~inverted & 0x8080808080808080ull) != 0)
        return false;
    word = __builtin_bswap64(word);
    const int wanted = (64 - m_bitCount) / 8;  // 1 ... 8
    m_bits = ((m_bits << 1) << (8 * wanted - 1)) | (word >> (64 - 8 * wanted));
    m_bitCount += 8 * wanted;
    m_next += wanted;
    return true;
}

int32_t qlVkfDecoder::FillBits()
{
    while (m_bitCount <= 56) {
        if (m_next >= m_end) {
            if (m_sourceDry || m_unread == 0)
                return 0;
            uint32_t got = uint32_t(std::min<uint64_t>(QL_VKF_CHUNK_BYTES, m_unread));
            qllStatus status = 0;
            readSource(m_source, m_chunk, &got, &status);
            if (status)
                return status;
            if (got == 0) {
                m_sourceDry = true;
                return 0;
            }
            if (m_unread != UINT64_MAX)
                m_unread -= std::min<uint64_t>(got, m_unread);
            m_next = m_chunk;
            m_end = m_chunk + got;
        }
        if (m_skipNext) {
            m_skipNext = false;
            ++m_next;
            continue;
        }
        if (TakeWholeBytes())
            continue;
        const uint8_t byte = *m_next++;
        m_skipNext = byte == 0xFF;
        m_bits = (m_bits << 8) | byte;
        m_bitCount += 8;
    }
    return 0;
}

// Takes count (1 ... 16) bits; coded data that ends before them is corrupt.
[[gnu::always_inline]] inline int32_t qlVkfDecoder::TakeBits(int count, uint32_t* bits)
{
    if (m_bitCount < count) {
        if (const int32_t s = FillBits())
            return s;
        if (m_bitCount < count)
            return QL_RAW_CORRUPT;
    }
    m_bitCount -= count;
    *bits = uint32_t(m_bits >> m_bitCount) & ((1u << count) - 1);
    return 0;
}

[[gnu::always_inline]] inline int32_t qlVkfDecoder::DecodeSymbol(const qlVkfHuffman& table, uint8_t* symbol)
{
    if (m_bitCount <= 7) {
        if (const int32_t s = FillBits())
            return s;
    }
    // With the bits of the longest short code at hand, one look-up takes any of them: the same
    // bits the walk below would take, with no fill on the way.
    if (m_bitCount >= qlVkfHuffman::kWideBits) {
        const qlVkfHuffman::Peek& p = table.LookWide(uint32_t(m_bits >> (m_bitCount - qlVkfHuffman::kWideBits)));
        if (p.length > 0) {
            m_bitCount -= p.length;
            *symbol = p.symbol;
            return 0;
        }
    } else if (m_bitCount >= 8) {
        const qlVkfHuffman::Peek& p = table.Look(uint8_t(m_bits >> (m_bitCount - 8)));
        if (p.length > 0) {
            m_bitCount -= p.length;
            *symbol = p.symbol;
            return 0;
        }
    }
    // Long codes (and the last few bits of the data) walk the tree a bit at a time.
    int16_t node = qlVkfHuffman::kRoot;
    while (table.At(node).symbol == qlVkfHuffman::kInner) {
        uint32_t bit = 0;
        if (const int32_t s = TakeBits(1, &bit))
            return s;
        node = table.At(node).child[bit];
        if (node == qlVkfHuffman::kNone)
            return QL_RAW_CORRUPT;
    }
    *symbol = table.At(node).symbol;
    return 0;
}

[[gnu::always_inline]] inline int32_t qlVkfDecoder::Extend(int count, int32_t* value)
{
    if (count == 0) {
        *value = 0;
        return 0;
    }
    uint32_t bits = 0;
    if (const int32_t s = TakeBits(count, &bits))
        return s;
    *value = (bits >> (count - 1)) ? int32_t(bits) : int32_t(bits) - ((1 << count) - 1);
    return 0;
}

// A symbol and the value its low four bits give the size of. With a short code and its value's
// bits at hand, one look-up and one extraction take both; the rest goes the symbol and bit way.
[[gnu::always_inline]] inline int32_t qlVkfDecoder::DecodeValue(const qlVkfHuffman& table, uint8_t* symbol,
                                                                int32_t* value)
{
    if (m_bitCount < 32 && !TakeWholeBytes()) {
        if (const int32_t s = FillBits())
            return s;
    }
    if (m_bitCount >= 32) {
        const qlVkfHuffman::Peek& p = table.LookWide(uint32_t(m_bits >> (m_bitCount - qlVkfHuffman::kWideBits)));
        if (p.length > 0) {
            const int count = p.symbol & 0x0F;
            m_bitCount -= p.length + count;
            const uint32_t bits = uint32_t(m_bits >> m_bitCount) & ((1u << count) - 1);
            // A value whose top bit is clear is negative: bits - (2^count - 1). No bits: 0.
            const uint32_t half = (1u << count) >> 1;
            *symbol = p.symbol;
            *value = int32_t(bits) - (bits < half ? int32_t((1u << count) - 1) : 0);
            return 0;
        }
    }
    if (const int32_t s = DecodeSymbol(table, symbol))
        return s;
    return Extend(*symbol & 0x0F, value);
}

int32_t qlVkfDecoder::DecodeDiff()
{
    uint8_t symbol = 0;
    return DecodeValue(m_first, &symbol, &m_values[0]);
}

int32_t qlVkfDecoder::DecodeBlock()
{
    int position = 1;
    while (position < 64) {
        uint8_t symbol = 0;
        int32_t value = 0;
        if (const int32_t s = DecodeValue(m_second, &symbol, &value))
            return s;
        if (symbol == 0x00)
            return 0;
        position += symbol >> 4;
        if (position > 63)
            return QL_RAW_CORRUPT;
        m_values[position++] = value;
    }
    return 0;
}

}  // namespace

int32_t qlVkfDecode(qllStream* source, const qlDevelopInfo& info, qllStream* plane, const qllStream* progress)
{
    return qlVkfDecodeForm(source, info, plane, progress, qlVkfSampleForm{});
}

int32_t qlVkfDecodeForm(qllStream* source, const qlDevelopInfo& info, qllStream* plane, const qllStream* progress,
                        const qlVkfSampleForm& form)
{
    qlVkfDecoder decoder(source, info, plane, progress, form);
    return decoder.Decode();
}
