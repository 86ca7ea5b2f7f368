// An output stream that keeps what a develop writes, call by call, with its progress reports;
// it can cancel at a report or fail a write, as a client would.
#pragma once

#include <cstdint>
#include <vector>

#include "qllStream.h"

namespace rawtest {

class CaptureStream {
public:
    explicit CaptureStream(uint16_t progressMode = QLL_PROGRESS_EVERY_STEP, bool keepBytes = true);
    CaptureStream(const CaptureStream&) = delete;
    CaptureStream& operator=(const CaptureStream&) = delete;

    qllStream* stream() { return &m_record; }

    std::vector<uint16_t> reports;
    std::vector<uint32_t> writeSizes;
    std::vector<uint8_t> bytes;
    int opens = 0;
    int closes = 0;
    uint16_t cancelAt = 0;        // the report answered with cancelStatus (0: none)
    qllStatus cancelStatus = 1002;
    int failWrite = -1;           // the index of the write that fails with 0x30000 - 34
    int stallWrite = -1;          // the index of the write that first waits stallMilliseconds
    int stallMilliseconds = 30;
    uint64_t bytesWritten = 0;

private:
    static void open(void* c, uint16_t mode, qllStatus* status);
    static void close(void* c, qllStatus* status);
    static void write(void* c, const void* buffer, uint32_t* length, qllStatus* status);
    static void progress(void* c, uint16_t value, qllStatus* status);

    qllStream m_record{};
    bool m_keepBytes;
};

}  // namespace rawtest
