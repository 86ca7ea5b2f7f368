/*
 * Keeps a ring of sample lines in one block and finds a line by its offset from a moving centre.
 * Advance moves the centre instead of copying samples, so line pointers taken earlier stand for a
 * different offset afterwards. AllocLines has to succeed before lines can be had, and WriteLine
 * sends the centre line to a stream.
 */
#include "stages/qlcImgData.h"

#include <cstring>

#include "memory/qlHandleMemory.h"
#include "qlRawModStatus.h"
#include "strings/qlStringHelpers.h"

qlcImgData::qlcImgData(const char* name, int32_t width, int32_t sampleSize) : m_sampleSize(sampleSize), m_width(width)
{
    if (name)
        qlStrCopy(m_name, sizeof m_name, name);
}

qlcImgData::~qlcImgData()
{
    FreeLines();
}

int32_t qlcImgData::AllocLines(int32_t lines)
{
    // An existing ring is kept whatever count is asked for; changing its size takes FreeLines
    // first.
    if (m_allocation)
        return 0;
    if (lines <= 0 || m_width <= 0)
        return QL_RAW_BAD_SETTING;
    // The size is worked out in 64 bits so that a large product is refused rather than wrapped.
    // The 8 extra bytes make room for moving the start up to the boundary.
    const uint64_t bytes = uint64_t(lines) * uint64_t(m_width) * 4 + 8;
    if (bytes > UINT32_MAX)
        return QL_RAW_NO_MEMORY;
    m_allocation = qlAllocBlock(uint32_t(bytes));
    if (!m_allocation)
        return QL_RAW_NO_MEMORY;
    // The lines start at the next 8-byte boundary strictly above the block's start.
    const uintptr_t start = reinterpret_cast<uintptr_t>(m_allocation);
    m_lines = reinterpret_cast<int32_t*>((start + 8) & ~uintptr_t(7));
    m_ringLines = lines;
    m_centre = lines / 2;
    return 0;
}

int32_t* qlcImgData::GetLineData(int32_t offset) const
{
    if (!m_allocation || offset < m_ringLines / -2 || offset > m_ringLines / 2)
        return nullptr;
    // In a ring of 5 with its centre at 3, offset 2 gives index 5, which wraps to 0. In a ring
    // with an even count the two extreme offsets name the same line.
    int32_t index = m_centre + offset;
    if (index < 0)
        index += m_ringLines;
    else if (index >= m_ringLines)
        index -= m_ringLines;
    return m_lines + int64_t(index) * m_width;
}

int32_t* qlcImgData::Advance()
{
    if (!m_allocation)
        return nullptr;
    // The oldest line must be fetched before the centre moves. With 5 lines and the centre at 2 it
    // is index 0, which is offset 2 once the centre is 3. Its old samples remain until the caller
    // overwrites them.
    int32_t* oldest = GetLineData(m_ringLines / -2);
    if (++m_centre == m_ringLines)
        m_centre = 0;
    return oldest;
}

int32_t qlcImgData::Reset()
{
    m_centre = m_ringLines / 2;
    return 0;
}

void qlcImgData::FreeLines()
{
    qlFreeMem(m_allocation);
    m_allocation = nullptr;
    m_lines = nullptr;
    m_ringLines = 0;
    m_centre = 0;
}

int32_t qlcImgData::WriteLine(int32_t bytesPerSample, int16_t clip, qllStream* stream) const
{
    if (bytesPerSample != 1 && bytesPerSample != 2)
        return QL_RAW_BAD_SETTING;
    if (m_width <= 0)
        return QL_RAW_CORRUPT;
    const int32_t* line = GetLineData(0);
    if (!line || !stream || !stream->write)
        return QL_RAW_MISSING;
    const uint32_t length = uint32_t(m_width) * uint32_t(bytesPerSample);
    auto* buffer = static_cast<uint8_t*>(qlAllocBlock(length));
    if (!buffer)
        return QL_RAW_NO_MEMORY;
    const int32_t top = bytesPerSample == 1 ? 255 : 65535;
    for (int32_t x = 0; x < m_width; ++x) {
        // Without clipping, the low bits are kept: 300 written as one byte becomes 44, while
        // clipping gives 255.
        int32_t v = line[x];
        if (clip == 1)
            v = v < 0 ? 0 : v > top ? top : v;
        if (bytesPerSample == 1) {
            buffer[x] = uint8_t(v);
        } else {
            const uint16_t w = uint16_t(v);
            std::memcpy(buffer + 2 * x, &w, 2);
        }
    }
    uint32_t written = length;
    qllStatus status = 0;
    stream->write(stream->context, buffer, &written, &status);
    qlFreeMem(buffer);
    return status;
}
