// One runtime property record {16-bit id, 32-bit length, data} in a block of its own, for lists
// handed to the conversions.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "qlPropertyRecords.h"

namespace devtest {

struct PropertyRecord {
    std::vector<uint8_t> bytes;
    PropertyRecord(uint16_t id, const std::vector<uint8_t>& data) : bytes(QL_PROPERTY_HEADER_SIZE + data.size())
    {
        const auto length = static_cast<uint32_t>(data.size());
        std::memcpy(bytes.data(), &id, 2);
        std::memcpy(bytes.data() + 2, &length, 4);
        if (!data.empty())
            std::memcpy(bytes.data() + QL_PROPERTY_HEADER_SIZE, data.data(), data.size());
    }
    qlRuntimeTypeProperty* get() { return reinterpret_cast<qlRuntimeTypeProperty*>(bytes.data()); }
    const uint8_t* data() const { return bytes.data() + QL_PROPERTY_HEADER_SIZE; }
};

}  // namespace devtest
