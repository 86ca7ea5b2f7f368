// Runtime property lists made in a test from byte blocks or from typed values.
#pragma once

#include <initializer_list>

#include "support/ClientStreams.h"
#include "support/RuntimeList.h"

namespace qltest {

class PropertyList : public RuntimeList {
public:
    PropertyList& add(uint16_t id, const Bytes& data)
    {
        RuntimeList::add(id, data.data(), static_cast<uint32_t>(data.size()));
        return *this;
    }
    template <typename T>
    PropertyList& add(uint16_t id, std::initializer_list<T> values)
    {
        RuntimeList::add(id, values.begin(), static_cast<uint32_t>(values.size() * sizeof(T)));
        return *this;
    }
};

}  // namespace qltest
