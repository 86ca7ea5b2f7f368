// A growing memory stream for develop tests, optionally holding the given bytes from the start;
// disposed with its buffer when the test is done with it.
#pragma once

#include <cstdint>
#include <vector>

#include "qllStream.h"

namespace devsupport {

class MemStream {
public:
    explicit MemStream(const std::vector<uint8_t>& bytes = {}, uint16_t progressMode = QLL_PROGRESS_NONE);
    ~MemStream();
    MemStream(const MemStream&) = delete;
    MemStream& operator=(const MemStream&) = delete;
    qllStream* get() const { return m_stream; }
    std::vector<uint8_t> Bytes() const;

private:
    qllStream* m_stream;
};

}  // namespace devsupport
