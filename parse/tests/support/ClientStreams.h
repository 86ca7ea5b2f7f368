// Client streams for tests: a file held in memory (readable and writable, with hooks that can be
// made to fail or deliver short reads), and the reading of packed runtime property records.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "qllStream.h"

namespace qltest {

using Bytes = std::vector<uint8_t>;

class MemoryFile {
public:
    explicit MemoryFile(Bytes data = {});
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    qllStream* stream() { return &record_; }
    const Bytes& data() const { return data_; }
    uint32_t position() const { return position_; }

    // Hooks to leave out of the record (set before use).
    void withoutSeek() { record_.seek = nullptr; }
    void withoutWrite() { record_.write = nullptr; }
    void withoutOpenClose()
    {
        record_.open = nullptr;
        record_.close = nullptr;
    }

    // Failures: the next and every later call of that hook reports the status.
    qllStatus failOpen = 0;
    qllStatus failClose = 0;
    qllStatus failSeek = 0;
    qllStatus failRead = 0;
    qllStatus failWrite = 0;
    // Reads deliver at most this many bytes at a time (0: no limit).
    uint32_t readChunk = 0;
    // Reads deliver nothing once this many reads were made (0: no limit).
    uint32_t readsBeforeStall = 0;

    int opens = 0;
    int closes = 0;
    int reads = 0;
    int writes = 0;
    int hookCalls = 0;
    uint16_t lastOpenMode = 0;

private:
    static MemoryFile* self(void* context) { return static_cast<MemoryFile*>(context); }
    static void open(void* context, uint16_t mode, qllStatus* status);
    static void close(void* context, qllStatus* status);
    static void read(void* context, void* buffer, uint32_t* length, qllStatus* status);
    static void write(void* context, const void* buffer, uint32_t* length, qllStatus* status);
    static void seek(void* context, uint16_t origin, int32_t offset, qllStatus* status);
    static uint32_t tell(void* context, qllStatus* status);

    Bytes data_;
    uint32_t position_ = 0;
    qllStream record_{};
};

struct RuntimeRecord {
    uint16_t id;
    Bytes data;
};

// The records of a packed run, in order; stops at an id of 0 or the end of the data.
std::vector<RuntimeRecord> runtimeRecords(const Bytes& run);
// The data of the first record with that id, or nullptr.
const Bytes* findRecord(const std::vector<RuntimeRecord>& records, uint16_t id);

template <typename T>
T valueAt(const Bytes& data, size_t at)
{
    T v{};
    if (at + sizeof(T) <= data.size())
        std::memcpy(&v, data.data() + at, sizeof(T));
    return v;
}

}  // namespace qltest
