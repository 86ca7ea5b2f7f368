// The script and the call record of a test double. Each double bundle compiles in its own copy:
// the test scripts what the double answers and reads back the calls it received, through the
// Double_ exports of that bundle.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "qllStream.h"

namespace dbl {

void RecordCall(const char* function, std::vector<uintptr_t> arguments);
int32_t StatusOf(const char* function);

template <class T>
uintptr_t word(T value)
{
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<uintptr_t>(value);
    else if constexpr (std::is_null_pointer_v<T>)
        return 0;
    else
        return static_cast<uintptr_t>(value);
}

// Records the call and answers its scripted status (0 unless scripted).
template <class... Args>
int32_t Called(const char* function, Args... arguments)
{
    RecordCall(function, {word(arguments)...});
    return StatusOf(function);
}

bool HasBlob(const std::string& key);
std::vector<uint8_t> Blob(const std::string& key);
int64_t Value(const std::string& key, int64_t fallback);

// Writes the bytes into a client stream from its start, as a library fills an output stream.
qllStatus WriteStream(qllStream* stream, const std::vector<uint8_t>& bytes);
// The first bytes of a client stream, read from its start.
std::vector<uint8_t> ReadStreamStart(qllStream* stream, uint32_t length);

}  // namespace dbl
