/*
 * Loads up to four property streams into memory and finds records in them by id. The constructor
 * reads each stream whole through readWholeStream, find walks the packed records buffer by buffer,
 * and the PropertyView it returns decodes numbers and text with bounds checks. findTaggedEntry
 * searches one such view for a key in its nested groups. Views and tagged entries point into the
 * buffers without owning them, so they must not outlive the PropertyBuffers object.
 */
#include "ptPropertyBuffers.h"

#include <cstring>

#include "memory/qlHandleMemory.h"

namespace pt {

namespace {

constexpr uint16_t kOpenRead = 1;
constexpr uint16_t kFromStart = 1;
constexpr uint16_t kFromEnd = 3;

}  // namespace

uint32_t streamLength(qllStream* stream)
{
    if (stream == nullptr || stream->tell == nullptr || stream->seek == nullptr)
        return 0;
    qllStatus status = 0;
    // The position is saved and put back after measuring, because readWholeStream reads from
    // wherever the stream then stands. A result of 0 means either an empty stream or a failed
    // call.
    const uint32_t saved = stream->tell(stream->context, &status);
    if (status != 0)
        return 0;
    stream->seek(stream->context, kFromEnd, 0, &status);
    if (status != 0)
        return 0;
    const uint32_t length = stream->tell(stream->context, &status);
    if (status != 0)
        return 0;
    stream->seek(stream->context, kFromStart, static_cast<int32_t>(saved), &status);
    return status == 0 ? length : 0;
}

uint8_t* readWholeStream(qllStream* stream, uint32_t* length)
{
    *length = 0;
    if (stream == nullptr || stream->open == nullptr || stream->read == nullptr || stream->close == nullptr)
        return nullptr;
    qllStatus status = 0;
    stream->open(stream->context, kOpenRead, &status);
    if (status != 0)
        return nullptr;
    uint8_t* buffer = nullptr;
    const uint32_t wanted = streamLength(stream);
    if (wanted != 0)
        buffer = static_cast<uint8_t*>(qlAllocMem(wanted));
    if (buffer != nullptr) {
        // got carries the wanted size in and the size read out. A short read is accepted with its
        // smaller length, but a count above the request is treated as a failure.
        uint32_t got = wanted;
        stream->read(stream->context, buffer, &got, &status);
        if (status != 0 || got > wanted) {
            qlFreeMem(buffer);
            buffer = nullptr;
        } else {
            *length = got;
        }
    }
    qllStatus closed = 0;
    // The stream is closed even when measuring, allocating or reading failed; the close status has
    // its own variable and does not affect the result.
    stream->close(stream->context, &closed);
    // A read that delivered nothing gives null, so a buffer that is not null has a length above 0.
    if (buffer != nullptr && *length == 0) {
        qlFreeMem(buffer);
        buffer = nullptr;
    }
    return buffer;
}

uint8_t PropertyView::byte(uint32_t offset) const
{
    return offset < m_length ? m_data[offset] : 0;
}

uint16_t PropertyView::u16At(uint32_t offset) const
{
    // The low byte comes first: 0x34 0x12 gives 0x1234. Going through byte() means a number cut
    // off by the end reads its missing bytes as 0.
    return static_cast<uint16_t>(byte(offset) | byte(offset + 1) << 8);
}

uint32_t PropertyView::u32At(uint32_t offset) const
{
    return static_cast<uint32_t>(u16At(offset)) | static_cast<uint32_t>(u16At(offset + 2)) << 16;
}

float PropertyView::f32At(uint32_t offset) const
{
    const uint32_t bits = u32At(offset);
    float value;
    // Copying the bits keeps the stored float pattern, so 0x3F800000 gives 1.0; a cast would
    // convert the integer instead.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void PropertyView::copyText(char* destination, uint32_t capacity) const
{
    if (destination == nullptr || capacity == 0)
        return;
    uint32_t n = textLength();
    if (n > capacity - 1)
        n = capacity - 1;
    // An absent property has a null data pointer, which must not reach memcpy even for zero bytes.
    if (n != 0)
        std::memcpy(destination, m_data, n);
    destination[n] = '\0';
}

uint32_t PropertyView::textLength() const
{
    uint32_t n = 0;
    while (n < m_length && m_data[n] != 0)
        ++n;
    return n;
}

PropertyBuffers::PropertyBuffers(qllStream* const* streams, int count)
{
    for (int i = 0; i < count && i < kStreams; ++i) {
        m_buffer[i] = readWholeStream(streams[i], &m_length[i]);
        // Failed streams are counted too, which keeps the search order; find skips their null
        // buffers.
        ++m_count;
    }
}

PropertyBuffers::~PropertyBuffers()
{
    for (uint8_t* buffer : m_buffer) {
        if (buffer != nullptr)
            qlFreeMem(buffer);
    }
}

PropertyView PropertyBuffers::find(uint16_t id) const
{
    for (int s = 0; s < m_count; ++s) {
        const uint8_t* data = m_buffer[s];
        const uint32_t length = m_length[s];
        uint32_t offset = 0;
        // A record whose header or data would run past the buffer ends the walk of that buffer.
        while (data != nullptr && length - offset >= QL_PROPERTY_HEADER_SIZE && offset < length) {
            const PropertyView header(data + offset, QL_PROPERTY_HEADER_SIZE);
            const uint16_t recordId = header.u16At(0);
            const uint32_t size = header.u32At(2);
            const uint32_t start = offset + QL_PROPERTY_HEADER_SIZE;
            // Comparing with the bytes left, instead of adding size to start, avoids overflow on a
            // huge size and keeps offset at or below length.
            if (size > length - start)
                break;
            // The first match ends the whole search, so a record of size 0 also hides a later one
            // with the same id, in this buffer or the next.
            if (recordId == id)
                return size != 0 ? PropertyView(data + start, size) : PropertyView();
            offset = start + size;
        }
    }
    return {};
}

uint16_t PropertyBuffers::word(uint16_t id, uint16_t absent) const
{
    const PropertyView p = find(id);
    return p.present() ? p.word(0) : absent;
}

uint32_t TaggedEntry::data(uint32_t i) const
{
    return i < m_count ? PropertyView(m_words, m_count * 4).u32(i) : 0;
}

TaggedEntry findTaggedEntry(const PropertyView& block, int32_t key)
{
    // Sizes are counted in whole words; up to three bytes left over at the end are ignored.
    const uint32_t words = block.length() / 4;
    auto at = [&](uint32_t i) { return static_cast<int32_t>(block.u32(i)); };
    if (words < 2)
        return {};
    const int32_t groups = at(1);
    uint32_t pos = 2;
    for (int32_t g = 0; g < groups; ++g) {
        if (pos + 3 > words)
            return {};
        // Only the entry count of the group header is used; the walk finds the next group by
        // stepping over the entries.
        const int32_t entries = at(pos + 2);
        const uint32_t groupStart = pos + 3;
        pos = groupStart;
        // A group with a negative entry count holds nothing to search; the next one follows its header.
        if (entries < 0)
            continue;
        for (int32_t e = 0; e < entries; ++e) {
            if (pos + 2 > words)
                return {};
            const int32_t entryKey = at(pos);
            const int32_t count = at(pos + 1);
            // The check above guarantees pos + 2 <= words, so the subtraction cannot wrap. In a
            // 9-word block with one group, its first entry starts at word 5 and may hold at most 9
            // - 5 - 2 = 2 data words, which begin at byte 28.
            if (count < 0 || static_cast<uint32_t>(count) > words - pos - 2)
                return {};
            if (entryKey == key)
                return TaggedEntry(block.data() + (pos + 2) * 4, static_cast<uint32_t>(count));
            pos += 2 + static_cast<uint32_t>(count);
        }
    }
    return {};
}

}  // namespace pt
