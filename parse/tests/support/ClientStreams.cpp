/*
 * Backs a client stream record with a byte vector, so that tests can watch and disturb the traffic
 * through its hooks. Each hook gets its object back from the context pointer, counts the call and
 * then reports the status set for it, if any, before touching data or position. All hooks share
 * one position, which reads and writes advance. Two further functions take apart a packed run of
 * property records.
 */
#include "support/ClientStreams.h"

#include <algorithm>
#include <cstring>

namespace qltest {

MemoryFile::MemoryFile(Bytes data) : data_(std::move(data))
{
    // The record points back at this object, which therefore must stay at its address while the
    // stream is in use.
    record_.context = this;
    record_.reserved0 = 0;
    record_.reserved2 = 2;
    record_.progressMode = 1;
    record_.open = &MemoryFile::open;
    record_.close = &MemoryFile::close;
    record_.read = &MemoryFile::read;
    record_.write = &MemoryFile::write;
    record_.seek = &MemoryFile::seek;
    record_.tell = &MemoryFile::tell;
}

void MemoryFile::open(void* context, uint16_t mode, qllStatus* status)
{
    MemoryFile* f = self(context);
    ++f->hookCalls;
    ++f->opens;
    f->lastOpenMode = mode;
    *status = f->failOpen;
    if (*status)
        return;
    f->position_ = 0;
    // Opening for writing starts the stream anew.
    if (mode == 3)
        f->data_.clear();
}

void MemoryFile::close(void* context, qllStatus* status)
{
    MemoryFile* f = self(context);
    ++f->hookCalls;
    ++f->closes;
    *status = f->failClose;
}

void MemoryFile::read(void* context, void* buffer, uint32_t* length, qllStatus* status)
{
    MemoryFile* f = self(context);
    ++f->hookCalls;
    ++f->reads;
    *status = f->failRead;
    // A stall differs from a failure in its status of 0. With a limit of 1, the second read is the
    // first empty one.
    if (*status || (f->readsBeforeStall && f->reads > static_cast<int>(f->readsBeforeStall))) {
        *length = 0;
        return;
    }
    // A seek may have gone beyond the end, where the subtraction would wrap to a huge count.
    const uint32_t available = f->position_ < f->data_.size() ? static_cast<uint32_t>(f->data_.size()) - f->position_ : 0;
    uint32_t n = std::min(*length, available);
    if (f->readChunk)
        n = std::min(n, f->readChunk);
    if (n)
        std::memcpy(buffer, f->data_.data() + f->position_, n);
    f->position_ += n;
    *length = n;
}

void MemoryFile::write(void* context, const void* buffer, uint32_t* length, qllStatus* status)
{
    MemoryFile* f = self(context);
    ++f->hookCalls;
    ++f->writes;
    *status = f->failWrite;
    if (*status) {
        *length = 0;
        return;
    }
    // Writing past the end fills the gap with zeros: 2 bytes at position 10 of a 4-byte file make
    // it 12 long.
    if (f->position_ + *length > f->data_.size())
        f->data_.resize(f->position_ + *length);
    std::memcpy(f->data_.data() + f->position_, buffer, *length);
    f->position_ += *length;
}

void MemoryFile::seek(void* context, uint16_t origin, int32_t offset, qllStatus* status)
{
    MemoryFile* f = self(context);
    ++f->hookCalls;
    *status = f->failSeek;
    if (*status)
        return;
    // Origin 1 counts from the start, 2 from the position and any other from the end. The sum is
    // 64 bits wide so that a negative target shows.
    int64_t target = origin == 1 ? offset : origin == 2 ? int64_t(f->position_) + offset : int64_t(f->data_.size()) + offset;
    if (target < 0) {
        *status = 172;
        return;
    }
    f->position_ = static_cast<uint32_t>(target);
}

uint32_t MemoryFile::tell(void* context, qllStatus* status)
{
    MemoryFile* f = self(context);
    ++f->hookCalls;
    *status = 0;
    return f->position_;
}

std::vector<RuntimeRecord> runtimeRecords(const Bytes& run)
{
    std::vector<RuntimeRecord> out;
    size_t at = 0;
    while (at + 6 <= run.size()) {
        uint16_t id;
        uint32_t length;
        std::memcpy(&id, run.data() + at, 2);
        std::memcpy(&length, run.data() + at + 2, 4);
        // A record that claims more data than is left ends the list and is not stored in part.
        if (id == 0 || at + 6 + length > run.size())
            break;
        out.push_back({id, Bytes(run.begin() + at + 6, run.begin() + at + 6 + length)});
        at += 6 + length;
    }
    return out;
}

// The result points into the given list and is valid only while that list is unchanged.
const Bytes* findRecord(const std::vector<RuntimeRecord>& records, uint16_t id)
{
    for (const RuntimeRecord& r : records)
        if (r.id == id)
            return &r.data;
    return nullptr;
}

}  // namespace qltest
