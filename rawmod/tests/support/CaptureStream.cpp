/*
 * Records the writes and progress reports that reach its stream record, whose static callbacks
 * find the object through the context pointer. Writes can be made to fail or wait by index, and a
 * report can be answered with a cancel status.
 */
#include "support/CaptureStream.h"

#include <chrono>
#include <thread>

namespace rawtest {

CaptureStream::CaptureStream(uint16_t progressMode, bool keepBytes) : m_keepBytes(keepBytes)
{
    // The record points back at this object, which is why copying is ruled out.
    m_record.context = this;
    m_record.reserved2 = 2;
    m_record.progressMode = progressMode;
    m_record.open = &open;
    m_record.close = &close;
    m_record.write = &write;
    m_record.progress = &progress;
}

void CaptureStream::open(void* c, uint16_t, qllStatus* status)
{
    ++static_cast<CaptureStream*>(c)->opens;
    *status = 0;
}

void CaptureStream::close(void* c, qllStatus* status)
{
    ++static_cast<CaptureStream*>(c)->closes;
    *status = 0;
}

void CaptureStream::write(void* c, const void* buffer, uint32_t* length, qllStatus* status)
{
    auto* self = static_cast<CaptureStream*>(c);
    // The index is the number of writes accepted so far, from 0, so -1 never matches. A failed
    // write is not recorded, so a repeated one fails again.
    if (int(self->writeSizes.size()) == self->failWrite) {
        *length = 0;
        *status = 0x30000 - 34;
        return;
    }
    // A client that is slow to take a line: the threads developing further down run ahead.
    if (int(self->writeSizes.size()) == self->stallWrite)
        std::this_thread::sleep_for(std::chrono::milliseconds(self->stallMilliseconds));
    self->writeSizes.push_back(*length);
    self->bytesWritten += *length;
    if (self->m_keepBytes) {
        const auto* b = static_cast<const uint8_t*>(buffer);
        self->bytes.insert(self->bytes.end(), b, b + *length);
    }
    *status = 0;
}

void CaptureStream::progress(void* c, uint16_t value, qllStatus* status)
{
    auto* self = static_cast<CaptureStream*>(c);
    self->reports.push_back(value);
    *status = value == self->cancelAt ? self->cancelStatus : 0;
}

}  // namespace rawtest
