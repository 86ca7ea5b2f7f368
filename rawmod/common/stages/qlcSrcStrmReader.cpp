#include "stages/qlcSrcStrmReader.h"

#include <algorithm>
#include <cstring>

#include "memory/qlHandleMemory.h"
#include "qlRawModStatus.h"

qlcSrcStrmReader::qlcSrcStrmReader(qllStream* plane, qlcImgLayout layout, int32_t sampleSize, int32_t firstSourceLine,
                                   int32_t lastSourceLine)
    : qlcImgProc("Source Stream Reader", 1, layout, sampleSize, 1),
      m_stream(plane),
      m_lineBytes(layout.width * 4),
      m_lastSourceLine(lastSourceLine),
      m_firstSourceLine(firstSourceLine)
{
    m_kind = kKind;
}

qlcSrcStrmReader::~qlcSrcStrmReader()
{
    if (m_opened) {
        std::unique_lock<std::mutex> inside;
        if (m_shared)
            inside = std::unique_lock<std::mutex>(*m_shared);
        qllStatus ignored = 0;
        m_stream->close(m_stream->context, &ignored);
    }
    qlFreeMem(m_slab);
    qlFreeMem(m_chunk);
}

// The reader's buffers are had with the other stages' rings; a reader that could never read is
// left to say why at its first read.
int32_t qlcSrcStrmReader::AllocBuffers()
{
    return CannotRead() != 0 ? 0 : HaveSlab();
}

int32_t qlcSrcStrmReader::CannotRead() const
{
    if (m_width <= 0 || m_lastSourceLine < m_firstSourceLine)
        return QL_RAW_BAD_SETTING;
    if (!m_stream || !m_stream->open || !m_stream->read || !m_stream->seek || !m_stream->close)
        return QL_RAW_MISSING;
    return 0;
}

int32_t qlcSrcStrmReader::HaveSlab()
{
    const size_t width = size_t(m_width);
    // Every line of a slab is written by the read that fills it, so neither is cleared.
    if (!m_slab && !(m_slab = static_cast<int32_t*>(qlAllocMemUncleared(uint32_t(size_t(kSlabLines) * width * 4)))))
        return QL_RAW_NO_MEMORY;
    if (!m_chunk && !(m_chunk = static_cast<uint16_t*>(qlAllocMemUncleared(uint32_t(size_t(kChunkLines) * width * 2)))))
        return QL_RAW_NO_MEMORY;
    return 0;
}

int32_t qlcSrcStrmReader::GetLine(int32_t line)
{
    if (line == m_currentLine)
        return 0;
    if (m_currentLine == -1)
        return QL_RAW_NOT_STARTED;
    ++m_currentLine;
    return ProcessLines(m_firstOffset, m_lastOffset);
}

int32_t* qlcSrcStrmReader::GetLineData(int32_t offset, int32_t)
{
    const int32_t line = offset + m_lineOffset;
    if (!m_slab || line < 0 || line >= kSlabLines)
        return nullptr;
    return m_slab + int64_t(line) * m_width;
}

int32_t qlcSrcStrmReader::ProcessLines(int32_t first, int32_t last)
{
    const int32_t c = m_currentLine;
    const int32_t l1 = c + first;
    const int32_t l2 = c + last;
    if (m_firstSlabLine <= l1 && l2 <= m_lastSlabLine) {
        m_lineOffset = c - m_firstSlabLine;
        return 0;
    }
    // A window taller than a slab could never be served.
    if (l2 - l1 + 1 > kSlabLines)
        return QL_RAW_BAD_SETTING;
    if (const int32_t s = ReadSlab(l1))
        return s;
    m_lineOffset = c - l1;
    return 0;
}

int32_t qlcSrcStrmReader::ReadSlab(int32_t firstLine)
{
    if (const int32_t s = CannotRead())
        return s;
    if (const int32_t s = HaveSlab())
        return s;
    const size_t width = size_t(m_width);
    // The lines are made again from here on: a failure leaves none of them standing.
    m_firstSlabLine = 65000;
    m_lastSlabLine = -1;
    qllStatus status = 0;
    std::unique_lock<std::mutex> inside;
    if (m_shared)
        inside = std::unique_lock<std::mutex>(*m_shared);
    if (!m_opened) {
        m_stream->open(m_stream->context, QLL_OPEN_READ, &status);
        if (status)
            return status;
        m_opened = 1;
    }
    const int32_t from = std::max(firstLine, m_firstSourceLine);
    const int32_t to = std::min(firstLine + kSlabLines - 1, m_lastSourceLine);
    if (from > to) {
        // Nothing is read: the slab is zero.
        std::memset(m_slab, 0, size_t(kSlabLines) * width * 4);
    } else {
        const int64_t position = int64_t(from) * m_width * 2;
        if (position > INT32_MAX)
            return QL_RAW_BAD_SETTING;
        m_stream->seek(m_stream->context, QLL_SEEK_START, int32_t(position), &status);
        if (status)
            return status;
        // The source lines are read on from there a few at a time into one small buffer, each
        // run widened while it is still in the cache; a read that comes back short leaves the
        // rest of the lines zero.
        bool dry = false;
        for (int32_t run = from; run <= to; run += kChunkLines) {
            const int32_t lines = std::min(kChunkLines, to - run + 1);
            const uint32_t wanted = uint32_t(lines) * uint32_t(m_width) * 2;
            uint32_t length = dry ? 0 : wanted;
            if (length) {
                m_stream->read(m_stream->context, m_chunk, &length, &status);
                if (status)
                    return status;
            }
            if (length < wanted) {
                std::memset(reinterpret_cast<uint8_t*>(m_chunk) + length, 0, wanted - length);
                dry = true;
            }
            for (int32_t i = 0; i < lines; ++i) {
                const uint16_t* in = m_chunk + size_t(i) * width;
                int32_t* out = m_slab + size_t(run + i - firstLine) * width;
                for (size_t x = 0; x < width; ++x)
                    out[x] = in[x];
            }
        }
        if (inside.owns_lock())
            inside.unlock();
        // Lines outside the source repeat its nearest line.
        for (int32_t line = firstLine; line < from; ++line)
            std::memcpy(m_slab + size_t(line - firstLine) * width, m_slab + size_t(from - firstLine) * width, width * 4);
        for (int32_t line = to + 1; line < firstLine + kSlabLines; ++line)
            std::memcpy(m_slab + size_t(line - firstLine) * width, m_slab + size_t(to - firstLine) * width, width * 4);
    }
    m_firstSlabLine = firstLine;
    m_lastSlabLine = firstLine + kSlabLines - 1;
    return 0;
}
