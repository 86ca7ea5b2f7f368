/*
 * Writes a file sequentially while counting the bytes in `m_position`, and goes back only to fill
 * in the size of the media data atom. The order is Create, BeginMediaData, the samples,
 * EndMediaData, whatever follows, then Close. A failed write, copy or patch clears `m_ok`, after
 * which further writes do nothing, so a caller may check just the result of Close.
 */
#include "movie/MovieDataFile.h"

#include <algorithm>
#include <cerrno>

#include "bytes/ByteBuffer.h"

namespace platform {

MovieDataFile::~MovieDataFile()
{
    if (m_file)
        std::fclose(m_file);
}

bool MovieDataFile::Create(const std::string& path)
{
    m_file = std::fopen(path.c_str(), "wb");
    m_ok = m_file != nullptr;
    m_error = m_ok ? 0 : errno;
    m_position = 0;
    return m_ok;
}

bool MovieDataFile::Write(const void* data, size_t size)
{
    if (!ok())
        return false;
    if (size && std::fwrite(data, 1, size, m_file) != size) {
        m_ok = false;
        m_error = errno;
        return false;
    }
    m_position += size;
    return true;
}

bool MovieDataFile::CopyFrom(const std::string& path, uint64_t offset, uint64_t size)
{
    FILE* from = std::fopen(path.c_str(), "rb");
    if (!from || std::fseek(from, long(offset), SEEK_SET) != 0) {
        if (from)
            std::fclose(from);
        m_ok = false;
        return false;
    }
    // Copies through a 1 MB buffer, so the memory used does not grow with the size asked for. A
    // source that ends early counts as a failure.
    std::vector<uint8_t> buffer(1 << 20);
    while (size > 0 && ok()) {
        size_t want = size_t(std::min<uint64_t>(size, buffer.size()));
        if (std::fread(buffer.data(), 1, want, from) != want) {
            m_ok = false;
            break;
        }
        Write(buffer.data(), want);
        size -= want;
    }
    std::fclose(from);
    return ok();
}

bool MovieDataFile::BeginMediaData()
{
    m_mediaStart = m_position;
    ByteWriter w;
    w.BE32(8), w.Code("wide");
    w.BE32(0), w.Code("mdat");
    return Write(w.bytes());
}

bool MovieDataFile::EndMediaData()
{
    if (!ok())
        return false;
    // Counts from the 'mdat' header, 8 bytes after the placeholder: with 100 bytes of samples from
    // position 0, 116 - 0 - 8 = 108.
    uint64_t size = m_position - m_mediaStart - 8;
    ByteWriter w;
    if (size <= 0xFFFFFFFFull) {
        w.BE32(uint32_t(size)), w.Code("mdat");
        return Patch(m_mediaStart + 8, w.bytes());
    }
    // A size of 1 announces a 64-bit size after the type. This 16-byte header covers the
    // placeholder too, hence the 8 more, and the samples stay where they are.
    w.BE32(1), w.Code("mdat"), w.BE64(size + 8);
    return Patch(m_mediaStart, w.bytes());
}

// Returns to the end afterwards, so that later writes append again; `m_position` is unchanged
// because nothing was added.
bool MovieDataFile::Patch(uint64_t at, const std::vector<uint8_t>& bytes)
{
    if (!ok() || std::fseek(m_file, long(at), SEEK_SET) != 0 ||
        std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size() ||
        std::fseek(m_file, 0, SEEK_END) != 0) {
        m_ok = false;
        m_error = errno;
        return false;
    }
    return true;
}

bool MovieDataFile::Close()
{
    if (!m_file)
        return false;
    bool flushed = std::fflush(m_file) == 0;
    if (!flushed && !m_error)
        m_error = errno;
    bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    return m_ok && flushed && closed;
}

}  // namespace platform
