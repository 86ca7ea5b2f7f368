// Runtime property records made in a test: a packed run and the null-terminated pointer list the
// builders take.
#pragma once

#include <cstring>
#include <vector>

#include "qlParseRecords.h"
#include "support/ClientStreams.h"

namespace qltest {

class PropertyList {
public:
    PropertyList& add(uint16_t id, const Bytes& data)
    {
        Bytes record(QL_RUNTIME_PROPERTY_HEADER + data.size());
        const auto length = static_cast<uint32_t>(data.size());
        std::memcpy(record.data(), &id, 2);
        std::memcpy(record.data() + 2, &length, 4);
        if (!data.empty())
            std::memcpy(record.data() + QL_RUNTIME_PROPERTY_HEADER, data.data(), data.size());
        records_.push_back(std::move(record));
        return *this;
    }
    template <typename T>
    PropertyList& add(uint16_t id, std::initializer_list<T> values)
    {
        Bytes data(values.size() * sizeof(T));
        std::memcpy(data.data(), values.begin(), data.size());
        return add(id, data);
    }
    // The pointer list; valid while the object lives and nothing is added.
    qlRuntimeTypeProperty** list()
    {
        pointers_.clear();
        for (Bytes& r : records_)
            pointers_.push_back(reinterpret_cast<qlRuntimeTypeProperty*>(r.data()));
        pointers_.push_back(nullptr);
        return pointers_.data();
    }

private:
    std::vector<Bytes> records_;
    std::vector<qlRuntimeTypeProperty*> pointers_;
};

}  // namespace qltest
