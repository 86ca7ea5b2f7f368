#include "develop/qlBandSink.h"

#include <algorithm>
#include <cstring>

#include "cache/qlHugePageAdvice.h"
#include "memory/qlHandleMemory.h"
#include "qlRawModStatus.h"

qlBandSink::qlBandSink(int32_t lines) : m_lines(uint32_t(std::max(lines, int32_t(1))))
{
    m_record.context = this;
    m_record.reserved2 = 2;
    m_record.progressMode = QLL_PROGRESS_NONE;
    m_record.write = &Write;
    m_lengths.reserve(m_lines);
}

qlBandSink::~qlBandSink()
{
    qlFreeMem(m_bytes);
}

void qlBandSink::Clear()
{
    m_used = 0;
    m_lengths.clear();
}

int32_t qlBandSink::WriteOut(const qlBand& band, int32_t top, qlLineReports& progress, qllStream* work) const
{
    if (m_lengths.size() != size_t(band.last - band.first + 1))
        return QL_RAW_MISSING;
    uint32_t at = 0;
    for (size_t i = 0; i < m_lengths.size(); ++i) {
        const int32_t line = band.first + int32_t(i);
        if (line > top)
            if (const int32_t s = progress.Line(line))
                return s;
        uint32_t length = m_lengths[i];
        qllStatus status = 0;
        work->write(work->context, m_bytes + at, &length, &status);
        if (status)
            return status;
        at += m_lengths[i];
    }
    return 0;
}

void qlBandSink::Write(void* context, const void* buffer, uint32_t* length, qllStatus* status)
{
    *status = static_cast<qlBandSink*>(context)->Keep(static_cast<const uint8_t*>(buffer), *length);
}

int32_t qlBandSink::Keep(const uint8_t* line, uint32_t length)
{
    // The lengths were reserved for a band's lines: one more would be a stage writing twice.
    if (m_lengths.size() == m_lines || length > UINT32_MAX - m_used)
        return QL_RAW_BAD_SETTING;
    if (m_used + length > m_capacity) {
        // The first line tells the band's size; a longer line later grows the buffer.
        const uint64_t wanted = std::max<uint64_t>(uint64_t(m_used) + length, uint64_t(length) * m_lines);
        if (wanted > UINT32_MAX)
            return QL_RAW_NO_MEMORY;
        // Only the bytes the lines are copied into are ever read: the block is not cleared.
        auto* grown = static_cast<uint8_t*>(qlAllocMemUncleared(uint32_t(wanted)));
        if (!grown)
            return QL_RAW_NO_MEMORY;
        qlAdviseHugePages(grown, wanted);
        if (m_used)
            std::memcpy(grown, m_bytes, m_used);
        qlFreeMem(m_bytes);
        m_bytes = grown;
        m_capacity = uint32_t(wanted);
    }
    std::memcpy(m_bytes + m_used, line, length);
    m_used += length;
    m_lengths.push_back(length);
    return 0;
}
