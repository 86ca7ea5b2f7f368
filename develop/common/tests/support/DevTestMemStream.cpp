#include "DevTestMemStream.h"

#include "streams/qlStreams.h"

namespace devsupport {

// The stream grows in steps of its first capacity: room for the bytes and a margin keeps large
// outputs from growing a little at a time.
MemStream::MemStream(const std::vector<uint8_t>& bytes, uint16_t progressMode)
    : m_stream(qlCreateStepMemStream(uint32_t(bytes.size() + 4096), progressMode, nullptr, "test"))
{
    if (bytes.empty())
        return;
    qllStatus status = 0;
    m_stream->open(m_stream->context, QLL_OPEN_WRITE, &status);
    uint32_t length = uint32_t(bytes.size());
    m_stream->write(m_stream->context, bytes.data(), &length, &status);
    m_stream->close(m_stream->context, &status);
}

MemStream::~MemStream()
{
    qlDisposeMemStream(m_stream, 1);
}

std::vector<uint8_t> MemStream::Bytes() const
{
    const auto* data = static_cast<const uint8_t*>(qlGetMemStreamBuffer(m_stream));
    return std::vector<uint8_t>(data, data + qlGetMemStreamLength(m_stream));
}

}  // namespace devsupport
