// Property streams for the builders' tests: a packed run of {u16 id, u32 length, data} records,
// little-endian, as the parse library writes them, held in a memory stream.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "qllStream.h"
#include "streams/qlStreams.h"

namespace pttest {

// Builds a property run record by record and then opens it for reading as a stream. The typed
// adders turn their values into bytes and pass them to bytes(), which appends id, length and data,
// so calls can be chained and records keep the order of the calls. RunStream copies the finished
// run, so records added to it afterwards do not reach the stream.
class PropertyRun {
public:
    PropertyRun& bytes(uint16_t id, const std::vector<uint8_t>& data)
    {
        put16(id);
        put32(static_cast<uint32_t>(data.size()));
        m_bytes.insert(m_bytes.end(), data.begin(), data.end());
        return *this;
    }
    PropertyRun& words(uint16_t id, std::initializer_list<uint16_t> values)
    {
        std::vector<uint8_t> data;
        for (uint16_t v : values) {
            data.push_back(static_cast<uint8_t>(v));
            data.push_back(static_cast<uint8_t>(v >> 8));
        }
        return bytes(id, data);
    }
    PropertyRun& longs(uint16_t id, std::initializer_list<uint32_t> values)
    {
        std::vector<uint8_t> data;
        for (uint32_t v : values) {
            // Lowest byte first: 0x00120034 is stored as 34 00 12 00.
            for (int i = 0; i < 4; ++i)
                data.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
        return bytes(id, data);
    }
    PropertyRun& text(uint16_t id, const std::string& value)
    {
        std::vector<uint8_t> data(value.begin(), value.end());
        // The terminating zero counts towards the record's length, so "Model" gives a length of 6.
        data.push_back(0);
        return bytes(id, data);
    }
    PropertyRun& f32(uint16_t id, float value, uint32_t offset = 0)
    {
        // The zeros before offset stand in for the record's earlier fields: offset 4 gives 8 bytes
        // with the float in the last four.
        std::vector<uint8_t> data(offset + 4, 0);
        std::memcpy(data.data() + offset, &value, 4);
        return bytes(id, data);
    }
    const std::vector<uint8_t>& data() const { return m_bytes; }

private:
    void put16(uint16_t v)
    {
        m_bytes.push_back(static_cast<uint8_t>(v));
        m_bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    void put32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    std::vector<uint8_t> m_bytes;
};

// A read-only memory stream over a copy of the run.
class RunStream {
public:
    explicit RunStream(const PropertyRun& run) : m_copy(run.data())
    {
        // An empty run still needs a buffer to point at. The stream's size is taken from the run,
        // not from this copy, so it stays 0.
        if (m_copy.empty())
            m_copy.push_back(0);
        m_stream = qlCreateMemStreamOnBuffer(static_cast<uint32_t>(run.data().size()), m_copy.data(), 1, nullptr);
    }
    ~RunStream() { qlDisposeMemStream(m_stream, 0); }
    // A copy would dispose of the same stream a second time.
    RunStream(const RunStream&) = delete;
    RunStream& operator=(const RunStream&) = delete;
    qllStream* get() const { return m_stream; }

private:
    std::vector<uint8_t> m_copy;
    qllStream* m_stream = nullptr;
};

}  // namespace pttest
