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
}

int32_t qlcSrcStrmReader::AllocBuffers()
{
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
    if (m_width <= 0 || m_lastSourceLine < m_firstSourceLine)
        return QL_RAW_BAD_SETTING;
    if (!m_stream || !m_stream->open || !m_stream->read || !m_stream->seek || !m_stream->close)
        return QL_RAW_MISSING;
    const size_t samples = size_t(kSlabLines) * size_t(m_width);
    if (!m_slab && !(m_slab = static_cast<int32_t*>(qlAllocBlock(uint32_t(samples * 4)))))
        return QL_RAW_NO_MEMORY;
    auto* raw = static_cast<uint16_t*>(qlAllocBlock(uint32_t(samples * 2)));
    if (!raw)
        return QL_RAW_NO_MEMORY;
    qllStatus status = 0;
    std::unique_lock<std::mutex> inside;
    if (m_shared)
        inside = std::unique_lock<std::mutex>(*m_shared);
    if (!m_opened) {
        m_stream->open(m_stream->context, QLL_OPEN_READ, &status);
        if (status) {
            qlFreeMem(raw);
            return status;
        }
        m_opened = 1;
    }
    const int32_t from = std::max(firstLine, m_firstSourceLine);
    const int32_t to = std::min(firstLine + kSlabLines - 1, m_lastSourceLine);
    if (from <= to) {
        const int64_t position = int64_t(from) * m_width * 2;
        if (position > INT32_MAX) {
            qlFreeMem(raw);
            return QL_RAW_BAD_SETTING;
        }
        m_stream->seek(m_stream->context, QLL_SEEK_START, int32_t(position), &status);
        uint32_t length = uint32_t(to - from + 1) * uint32_t(m_width) * 2;
        if (status == 0)
            m_stream->read(m_stream->context, raw + size_t(from - firstLine) * size_t(m_width), &length, &status);
        if (status) {
            qlFreeMem(raw);
            return status;
        }
    }
    if (inside.owns_lock())
        inside.unlock();
    // Lines outside the source repeat its nearest line; a slab wholly outside repeats its end.
    const int32_t nearestFirst = std::clamp(m_firstSourceLine, firstLine, firstLine + kSlabLines - 1);
    const int32_t nearestLast = std::clamp(m_lastSourceLine, firstLine, firstLine + kSlabLines - 1);
    for (int32_t i = 0; i < kSlabLines; ++i) {
        const int32_t line = firstLine + i;
        int32_t source = line < m_firstSourceLine ? nearestFirst : line > m_lastSourceLine ? nearestLast : line;
        if (from > to)
            source = line;  // nothing was read: the slab stays zero
        const uint16_t* in = raw + size_t(source - firstLine) * size_t(m_width);
        int32_t* out = m_slab + size_t(i) * size_t(m_width);
        for (int32_t x = 0; x < m_width; ++x)
            out[x] = in[x];
    }
    qlFreeMem(raw);
    m_firstSlabLine = firstLine;
    m_lastSlabLine = firstLine + kSlabLines - 1;
    return 0;
}
