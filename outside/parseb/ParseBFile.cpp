/*
 * Loads a whole stream into memory, cuts it into chunks and writes byte runs back out to streams.
 * Read fills the buffer and the chunk list, and the two lookups then search that list in file
 * order. Chunks point into the buffer instead of owning data, so whatever a lookup returns lasts
 * only until the next Read or the end of the object. Failures come back as the stream's own status
 * or one of the parse library's.
 */
#include "ParseBFile.h"

#include <algorithm>
#include <cstring>

#include "qlParseB.h"
#include "streams/qlStreams.h"

namespace parseb {

namespace {

// A stream without an open callback is an error, but one without a close callback counts as
// closed.
int32_t Call(qllStream* s, bool open, uint16_t mode)
{
    qllStatus status = 0;
    if (open) {
        if (s->open == nullptr)
            return QLPARSEB_NULL_POINTER;
        s->open(s->context, mode, &status);
    } else if (s->close != nullptr) {
        s->close(s->context, &status);
    }
    return status;
}

int32_t Slurp(qllStream* s, std::vector<uint8_t>& bytes)
{
    if (s->seek == nullptr || s->read == nullptr)
        return QLPARSEB_NULL_POINTER;
    qllStatus status = 0;
    s->seek(s->context, QLL_SEEK_START, 0, &status);
    if (status != 0)
        return status;
    uint8_t chunk[65536];
    for (;;) {
        // n is capacity going in and bytes read coming out, so it is set again each round.
        uint32_t n = sizeof chunk;
        s->read(s->context, chunk, &n, &status);
        // The end-of-file status may arrive together with the last bytes, which are still kept.
        if (status != 0 && status != QL_STREAM_END_OF_FILE)
            return status;
        if (n > sizeof chunk)
            return QLPARSEB_DAMAGED;
        // Checked before appending, so the buffer never exceeds the limit.
        if (bytes.size() + n > kLongestFile)
            return QLPARSEB_DAMAGED;
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (n < sizeof chunk || status != 0)
            return 0;
    }
}

}  // namespace

int32_t CameraFile::Read(qllStream* stream, bool openIt)
{
    if (stream == nullptr)
        return QLPARSEB_NULL_POINTER;
    m_bytes.clear();
    m_chunks.clear();
    if (openIt) {
        if (int32_t status = Call(stream, true, QLL_OPEN_READ); status != 0)
            return status;
    }
    int32_t status = Slurp(stream, m_bytes);
    if (openIt) {
        // Closes even after a failed read; the read's error wins over the close's.
        const int32_t closed = Call(stream, false, 0);
        if (status == 0)
            status = closed;
    }
    if (status != 0)
        return status;
    // Set before the signature test, so the caller can ask IsPlainJpeg after the refusal below.
    m_plainJpeg = m_bytes.size() >= 2 && m_bytes[0] == 0xFF && m_bytes[1] == 0xD8;
    if (m_bytes.size() < sizeof kSignature || std::memcmp(m_bytes.data(), kSignature, sizeof kSignature) != 0)
        return QLPARSEB_NOT_A_CAMERA_FILE;
    size_t at = sizeof kSignature;
    while (at < m_bytes.size()) {
        if (m_bytes.size() - at < 6)
            return QLPARSEB_DAMAGED;
        uint16_t tag;
        uint32_t length;
        std::memcpy(&tag, m_bytes.data() + at, 2);
        std::memcpy(&length, m_bytes.data() + at + 2, 4);
        at += 6;
        // Compares with what remains, so a huge length cannot overflow. In a 100-byte file the
        // first chunk's data starts at 14 and may hold at most 86 bytes.
        if (length > m_bytes.size() - at)
            return QLPARSEB_DAMAGED;
        m_chunks.push_back({tag, std::span<const uint8_t>(m_bytes.data() + at, length)});
        at += length;
    }
    return 0;
}

const Chunk* CameraFile::Find(uint16_t tag) const
{
    for (const Chunk& c : m_chunks) {
        if (c.tag == tag)
            return &c;
    }
    return nullptr;
}

const Chunk* CameraFile::FindMakerNote(uint16_t number) const
{
    for (const Chunk& c : m_chunks) {
        uint16_t n;
        if (c.tag != kMakerNoteTag || c.data.size() < 2)
            continue;
        std::memcpy(&n, c.data.data(), 2);
        if (n == number)
            return &c;
    }
    return nullptr;
}

int32_t WriteAll(qllStream* stream, std::span<const uint8_t> bytes, bool openIt)
{
    if (stream == nullptr || stream->write == nullptr)
        return QLPARSEB_NULL_POINTER;
    if (openIt) {
        if (int32_t status = Call(stream, true, QLL_OPEN_WRITE); status != 0)
            return status;
    }
    qllStatus status = 0;
    size_t at = 0;
    while (at < bytes.size() && status == 0) {
        // Writes at most 1 MiB at a time and goes on from however much the stream took.
        uint32_t n = uint32_t(std::min<size_t>(bytes.size() - at, 1u << 20));
        stream->write(stream->context, bytes.data() + at, &n, &status);
        // A stream that takes nothing yet reports success would otherwise loop forever.
        if (status == 0 && n == 0)
            status = QLPARSEB_DAMAGED;
        at += n;
    }
    if (openIt) {
        const int32_t closed = Call(stream, false, 0);
        if (status == 0)
            status = closed;
    }
    return status;
}

}  // namespace parseb
