#include "decode/qlVkfSegmentedValues.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "cache/qlHugePageAdvice.h"
#include "decode/qlVkfBlockReader.h"
#include "develop/qlDevelopThreads.h"
#include "develop/qlDevelopWorkers.h"
#include "memory/qlHandleMemory.h"
#include "qlRawModStatus.h"

namespace {

struct qlCountedFree {
    void operator()(uint16_t* p) const { qlFreeMem(p); }
};

// Value blocks come from the counted allocator, so that they weigh in the develop's working
// memory and its ceiling like every other plane; uncleared, as every value is written before it
// is read. Null for more than it can give at once.
std::unique_ptr<uint16_t[], qlCountedFree> CountedValues(size_t count)
{
    if (count == 0 || count > UINT32_MAX / sizeof(uint16_t))
        return nullptr;
    return std::unique_ptr<uint16_t[], qlCountedFree>(
        static_cast<uint16_t*>(qlAllocMemUncleared(uint32_t(count * sizeof(uint16_t)))));
}

// A guessed start that fails this soon was most likely no block start, and the next byte is
// guessed; one that decoded this many blocks before failing stands, the failure with it.
constexpr uint32_t kSettledBlocks = 64;

// Bytes past the data: the same answer for every reader.
class qlVkfDataEnd final : public qlVkfMoreBytes {
public:
    explicit qlVkfDataEnd(int32_t status) : m_status(status) {}
    int32_t More(const uint8_t**, const uint8_t**) override { return m_status; }

private:
    int32_t m_status;
};

}  // namespace

struct qlVkfSegmentedValues::Segment {
    size_t begin = 0;  // the bytes whose blocks are its own
    size_t end = 0;
    qlVkfBlockReader reader;
    // The reader's state before each block it decoded and behind the last one.
    std::vector<uint64_t> states;
    // The states of its own segment, which the reader before it looks for.
    std::vector<uint64_t> seen;
    std::unique_ptr<uint16_t[], qlCountedFree> values;
    std::unique_ptr<uint16_t[], qlCountedFree> firsts;  // each block's first value again, read without a stride
    size_t capacity = 0;  // in blocks
    uint32_t blocks = 0;
    int32_t status = 0;  // the failure decoding block `blocks`
    bool noMemory = false;
    // Where it met the decode of another segment: its block `here` is that one's block `there`.
    int32_t target = -1;
    uint32_t here = 0;
    uint32_t there = 0;
    std::unique_ptr<qlVkfDataEnd> dataEnd;
};

qlVkfSegmentedValues::qlVkfSegmentedValues(const uint8_t* data, size_t size, size_t first, int32_t endStatus,
                                           const qlVkfHuffman& dc, const qlVkfHuffman& ac, uint32_t blocks)
    : m_data(data), m_size(size), m_first(first), m_endStatus(endStatus), m_dc(dc), m_ac(ac), m_blocks(blocks)
{
}

qlVkfSegmentedValues::~qlVkfSegmentedValues() = default;

// The next byte's offset, the buffered bits and a pending stuffing byte: equal states decode alike.
uint64_t qlVkfSegmentedValues::StateOf(const Segment& s) const
{
    return (uint64_t(s.reader.Next() - m_data) << 8) | (uint64_t(s.reader.BitCount()) << 1) |
           uint64_t(s.reader.SkipPending());
}

bool qlVkfSegmentedValues::Step(Segment& s)
{
    if (s.blocks == s.capacity) {
        // Its share of the frame's blocks was too little (its bytes hold more blocks than the
        // average, or it met another after misread blocks of its own): half as much again.
        const size_t grown = std::max<size_t>(s.capacity + s.capacity / 2, 64);
        auto values = CountedValues(grown * 64);
        auto firsts = CountedValues(grown);
        if (!values || !firsts) {
            s.noMemory = true;
            return false;
        }
        if (s.blocks) {
            std::memcpy(values.get(), s.values.get(), size_t(s.blocks) * 64 * sizeof(uint16_t));
            std::memcpy(firsts.get(), s.firsts.get(), size_t(s.blocks) * sizeof(uint16_t));
        }
        s.values = std::move(values);
        s.firsts = std::move(firsts);
        s.capacity = grown;
    }
    uint16_t* values = s.values.get() + size_t(s.blocks) * 64;
    if (const int32_t status = s.reader.DecodeBlock(values)) {
        s.status = status;
        return false;
    }
    s.firsts[s.blocks] = values[0];
    ++s.blocks;
    s.states.push_back(StateOf(s));
    return true;
}

void qlVkfSegmentedValues::DecodeOwn(Segment& s, bool first)
{
    const bool last = s.end == m_size;
    auto decode = [&] {
        while (s.blocks < m_blocks && (last || (s.states.back() >> 8) < s.end))
            if (!Step(s))
                break;
    };
    if (first) {
        s.reader.Begin(m_data + m_first, m_data + m_size, s.dataEnd.get(), &m_dc, &m_ac);
        s.states.push_back(StateOf(s));
        decode();
        return;
    }
    size_t at = s.begin;
    for (;;) {
        // Behind a byte other than 0xFF no stuffing byte is pending: the byte is coded data.
        while (at < s.end && m_data[at - 1] == 0xFF)
            ++at;
        s.blocks = 0;
        s.status = 0;
        s.states.clear();
        if (at >= s.end || s.noMemory)
            break;
        s.reader.Begin(m_data + at, m_data + m_size, s.dataEnd.get(), &m_dc, &m_ac);
        s.states.push_back(StateOf(s));
        decode();
        if (s.status == 0 || s.blocks >= kSettledBlocks)
            break;
        // The next guess lies behind the bytes this one read, so that guessing costs about one
        // decode of the segment however the guesses fail.
        at = std::max(at + 1, size_t(s.reader.Next() - m_data) - std::min<size_t>(size_t(s.reader.Next() - m_data), 16));
    }
    s.seen = s.states;
}

void qlVkfSegmentedValues::Follow(Segment& s, int32_t target, uint32_t cap)
{
    if (s.states.empty())
        return;
    const std::vector<uint64_t>* seen = target >= 0 ? &m_segments[size_t(target)]->seen : nullptr;
    if (seen && seen->empty())
        return;
    size_t j = 0;
    for (;;) {
        if (seen) {
            const uint64_t state = s.states.back();
            const uint64_t next = state >> 8;
            while (j < seen->size() && ((*seen)[j] >> 8) < next)
                ++j;
            for (size_t i = j; i < seen->size() && ((*seen)[i] >> 8) == next; ++i) {
                if ((*seen)[i] == state) {
                    s.target = target;
                    s.here = s.blocks;
                    s.there = uint32_t(i);
                    return;
                }
            }
            if (next > (seen->back() >> 8))
                return;
        }
        if (s.status || s.noMemory || s.blocks >= cap || !Step(s))
            return;
    }
}

void qlVkfSegmentedValues::Stitch()
{
    const int32_t count = int32_t(m_segments.size());
    uint32_t done = 0;
    uint32_t from = 0;  // the first block of the current segment's decode that is the frame's
    int32_t current = 0;
    int32_t next = 1;
    for (;;) {
        Segment& s = *m_segments[size_t(current)];
        const uint32_t remaining = m_blocks - done;
        for (;;) {
            const bool met = next < count && s.target == next;
            if (met || s.status || s.noMemory || s.blocks - from >= remaining)
                break;
            // It went past the next segment's decode without meeting it: that decode is not the
            // frame's, and this one goes on through its bytes.
            ++next;
            Follow(s, next < count ? next : -1, from + remaining);
        }
        if (s.noMemory) {
            m_status = QL_RAW_NO_MEMORY;
            return;
        }
        const bool met = next < count && s.target == next;
        const uint32_t take = std::min((met ? s.here : s.blocks) - from, remaining);
        if (take)
            m_runs.push_back({done, take, s.values.get() + size_t(from) * 64, s.firsts.get() + from});
        done += take;
        m_decoded = done;
        if (done == m_blocks)
            return;
        if (!met) {
            m_status = s.status;
            return;
        }
        from = s.there;
        current = next++;
    }
}

int32_t qlVkfSegmentedValues::Decode(int32_t segments)
{
    const size_t coded = m_size - m_first;
    const int32_t count = int32_t(std::clamp<size_t>(
        std::min<size_t>(size_t(std::max(segments, int32_t(1))) * kSegmentsPerReader, coded / kLeastSegmentBytes), 1,
        size_t(kMostDevelopThreads) * kSegmentsPerReader));
    try {
        for (int32_t k = 0; k < count; ++k) {
            auto s = std::make_unique<Segment>();
            s->begin = m_first + coded * size_t(k) / size_t(count);
            s->end = k + 1 == count ? m_size : m_first + coded * size_t(k + 1) / size_t(count);
            s->dataEnd = std::make_unique<qlVkfDataEnd>(m_endStatus);
            // Its share of the frame's blocks by bytes, and an eighth more; a segment whose bytes
            // hold more (smooth lines code in fewer bytes) grows as it decodes.
            const size_t share = size_t(uint64_t(m_blocks) * (s->end - s->begin) / coded);
            s->capacity = std::min<size_t>(m_blocks, share + share / 8 + 64);
            s->values = CountedValues(s->capacity * 64);
            s->firsts = CountedValues(s->capacity);
            if (!s->values || !s->firsts)
                return QL_RAW_NO_MEMORY;
            qlAdviseHugePages(s->values.get(), s->capacity * 64 * sizeof(uint16_t));
            s->states.reserve(s->capacity + 1);
            m_segments.push_back(std::move(s));
        }
        // Each step on segments 0 ... n - 1, shared out over the workers; a segment short of
        // memory says so for Stitch, since nothing may be thrown out of a worker.
        const auto eachSegment = [&](int32_t n, const auto& step) {
            qlShareOutOverWorkers(n, [&](int32_t k) {
                Segment& s = *m_segments[size_t(k)];
                try {
                    step(s, k);
                } catch (const std::bad_alloc&) {
                    s.noMemory = true;
                }
            });
        };
        eachSegment(count, [&](Segment& s, int32_t k) { DecodeOwn(s, k == 0); });
        eachSegment(count - 1, [&](Segment& s, int32_t k) { Follow(s, k + 1, m_blocks); });
        Stitch();
    } catch (const std::bad_alloc&) {
        return QL_RAW_NO_MEMORY;
    }
    return m_status == QL_RAW_NO_MEMORY ? QL_RAW_NO_MEMORY : 0;
}
