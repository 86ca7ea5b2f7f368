/*
 * Gives a small record an address that a property list can hold, preferring the scratch stream's
 * own buffer over a copy.
 */
#include "DevScratchRecord.h"

#include <cstring>

#include "streams/qlStreams.h"

namespace devlib {

namespace {

constexpr uint32_t kKeptBytes = 16;

}  // namespace

qlRuntimeTypeProperty* ScratchRecord(qllStream* scratch, const uint8_t* record, uint32_t size)
{
    if (size > kKeptBytes)
        return nullptr;
    auto* buffer = static_cast<uint8_t*>(qlGetMemStreamBuffer(scratch));
    // Length alone proves nothing about the content, so the bytes are compared too.
    if (buffer != nullptr && qlGetMemStreamLength(scratch) >= size && std::memcmp(buffer, record, size) == 0)
        return reinterpret_cast<qlRuntimeTypeProperty*>(buffer);
    // One record for each thread: two conversions at once never share it.
    alignas(8) static thread_local uint8_t kept[kKeptBytes];
    // Clears what a longer record may have left from an earlier call.
    std::memset(kept, 0, sizeof kept);
    std::memcpy(kept, record, size);
    return reinterpret_cast<qlRuntimeTypeProperty*>(kept);
}

}  // namespace devlib
