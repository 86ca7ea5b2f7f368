/*
 * Keeps a plane's samples behind one stream pointer that is either a memory stream or a temporary
 * file, with m_inMemory telling which and so how it must be disposed of. Spill moves the samples
 * out, and GetStream brings them back through Reload; GetBuffer and GetLine go through GetStream.
 * Spill disposes of the memory stream, so sample pointers taken before it must be fetched again.
 */
#include "cache/qlcPlaneCash.h"

#include <algorithm>
#include <cstring>

#include "cache/qlHugePageAdvice.h"
#include "streams/qlStreams.h"

namespace {

qllStream* newPlaneStream(uint32_t bytes, bool cleared = true)
{
    qllStream* s = cleared ? qlCreateGrowMemStream(bytes, QLL_PROGRESS_NONE, nullptr, "Cash")
                           : qlCreateGrowMemStreamUncleared(bytes, QLL_PROGRESS_NONE, nullptr, "Cash");
    if (s && bytes != 0 && qlGetMemStreamBuffer(s) == nullptr) {
        qlDisposeMemStream(s, 1);
        return nullptr;
    }
    if (s) {
        // The decoder's thread is the first to touch the plane, page by page.
        qlAdviseHugePages(qlGetMemStreamBuffer(s), bytes);
        // The length restarts at zero while the buffer stays, so it counts only what is written
        // through the stream; ClearUnwritten relies on that.
        qlSetMemStreamLength(s, 0);
    }
    return s;
}

}  // namespace

qlcPlaneCash::qlcPlaneCash(int32_t scale, qlcImgLayout layout, int32_t marginLines, bool cleared)
    : m_scale(scale),
      m_width(int32_t(layout.right) - int32_t(layout.left) + 1),
      m_lineCount(int32_t(layout.bottom) - int32_t(layout.top) + 1 + 2 * marginLines),
      m_lineStride(m_width * 2),
      m_layout(layout),
      m_marginLines(marginLines)
{
    if (m_width > 0 && m_lineCount > 2 * marginLines)
        m_stream = newPlaneStream(ByteSize(), cleared);
}

void qlcPlaneCash::ClearUnwritten()
{
    if (!m_inMemory || !m_stream)
        return;
    auto* bytes = static_cast<uint8_t*>(qlGetMemStreamBuffer(m_stream));
    const uint32_t capacity = qlGetMemStreamCapacity(m_stream);
    // Capping the length keeps the unsigned subtraction below from wrapping.
    const uint32_t length = std::min(qlGetMemStreamLength(m_stream), capacity);
    if (bytes)
        std::memset(bytes + length, 0, capacity - length);
}

qlcPlaneCash::~qlcPlaneCash()
{
    if (m_inMemory)
        qlDisposeMemStream(m_stream, 1);
    else
        qlDisposeFileStream(m_stream, 1);
}

int32_t qlcPlaneCash::SetLine(int32_t line)
{
    m_currentLine = line;
    return 0;
}

int32_t qlcPlaneCash::NextLine()
{
    ++m_currentLine;
    return 0;
}

qllStream* qlcPlaneCash::GetStream()
{
    if (!m_inMemory && !Reload())
        return nullptr;
    return m_stream;
}

uint16_t* qlcPlaneCash::GetBuffer()
{
    qllStream* s = GetStream();
    if (!s)
        return nullptr;
    return static_cast<uint16_t*>(qlGetMemStreamBuffer(s)) + size_t(m_marginLines) * size_t(m_width);
}

uint16_t* qlcPlaneCash::GetLine(int32_t offset)
{
    const int64_t line = int64_t(m_marginLines) + offset + m_currentLine - m_layout.top;
    if (line < 0 || line >= m_lineCount)
        return nullptr;
    qllStream* s = GetStream();
    if (!s)
        return nullptr;
    return static_cast<uint16_t*>(qlGetMemStreamBuffer(s)) + line * m_width - m_layout.left;
}

// The whole buffer goes to the file, margins included, so that the reload gives back exactly
// what was there.
int32_t qlcPlaneCash::Spill()
{
    if (!m_inMemory || !m_stream)
        return 0;
    qllStream* file = qlCreateTempFileStream(QLL_PROGRESS_NONE, nullptr);
    // Without a temporary file the plane stays in memory and the call still returns 0.
    if (!file)
        return 0;
    qllStatus status = 0;
    file->open(file->context, QLL_OPEN_WRITE, &status);
    if (status == 0) {
        uint32_t length = ByteSize();
        file->write(file->context, qlGetMemStreamBuffer(m_stream), &length, &status);
        if (status == 0 && length != ByteSize())
            status = QL_STREAM_CANNOT_GROW;
        qllStatus closed = 0;
        file->close(file->context, &closed);
        if (status == 0)
            status = closed;
    }
    if (status) {
        qlDisposeFileStream(file, 1);
        return status;
    }
    // The memory goes only after the file was written whole and closed; an earlier failure leaves
    // the plane usable.
    qlDisposeMemStream(m_stream, 1);
    m_stream = file;
    m_inMemory = 0;
    return 0;
}

bool qlcPlaneCash::Reload()
{
    // The samples are read straight into the buffer, so the new stream's length stays zero:
    // ClearUnwritten after a reload would erase the whole plane.
    qllStream* memory = newPlaneStream(ByteSize());
    if (!memory)
        return false;
    qllStatus status = 0;
    m_stream->open(m_stream->context, QLL_OPEN_READ, &status);
    uint32_t length = ByteSize();
    if (status == 0)
        m_stream->read(m_stream->context, qlGetMemStreamBuffer(memory), &length, &status);
    qllStatus closed = 0;
    m_stream->close(m_stream->context, &closed);
    if (status || length != ByteSize()) {
        qlDisposeMemStream(memory, 1);
        return false;
    }
    // The file is kept until the read is complete, so a failed reload can be tried again.
    qlDisposeFileStream(m_stream, 1);
    m_stream = memory;
    m_inMemory = 1;
    return true;
}
