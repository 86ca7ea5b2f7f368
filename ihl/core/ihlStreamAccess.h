// Calling a client stream's operations from inside the library: each answers the status the
// stream left, and a missing operation is a null pointer (98).
#pragma once

#include <stdint.h>

#include <vector>

#include "qllStream.h"

namespace ihl {

qllStatus StreamOpen(qllStream* stream, uint16_t mode);
qllStatus StreamClose(qllStream* stream);
// Reads up to length bytes; `delivered` receives what came.
qllStatus StreamRead(qllStream* stream, void* buffer, uint32_t length, uint32_t* delivered);
// All length bytes or a failure: a short read is the end-of-file status.
qllStatus StreamReadExact(qllStream* stream, void* buffer, uint32_t length);
qllStatus StreamWrite(qllStream* stream, const void* buffer, uint32_t length);
qllStatus StreamSeek(qllStream* stream, uint16_t origin, int32_t offset);
qllStatus StreamTell(qllStream* stream, uint32_t* position);
// The end position: a seek to the end and a tell; the position is left at the end.
qllStatus StreamEnd(qllStream* stream, uint32_t* end);

// Starts the stream anew (an open for writing and a close), so a parse that is tried again
// finds its property streams empty.
qllStatus StreamEmpty(qllStream* stream);

// The whole content of a property stream: a buffer stream of this library is read in place,
// any other stream through its operations.
qllStatus StreamContent(qllStream* stream, std::vector<uint8_t>& bytes);

// A growing buffer stream of this library, disposed with its memory when it goes.
class PrivateStream {
public:
    PrivateStream() = default;
    PrivateStream(const PrivateStream&) = delete;
    PrivateStream& operator=(const PrivateStream&) = delete;
    ~PrivateStream();

    int32_t Create(uint32_t initialSize, uint32_t growthStep);
    qllStream* get() const { return m_stream; }

private:
    qllStream* m_stream = nullptr;
};

}  // namespace ihl
