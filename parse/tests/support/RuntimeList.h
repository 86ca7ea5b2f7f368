// A null-terminated list of packed runtime property records, as clients hand them to the
// property writer.
#pragma once

#include <list>

#include "ByteWriter.h"
#include "qlParseRecords.h"

namespace qltest {

class RuntimeList {
public:
    RuntimeList& add(uint16_t id, const void* data, uint32_t n)
    {
        ByteWriter w;
        w.u16(id).u32(n).bytes(data, n);
        records_.push_back(w.take());
        return *this;
    }
    template <typename T>
    RuntimeList& add(uint16_t id, const T& value)
    {
        return add(id, &value, sizeof value);
    }
    qlRuntimeTypeProperty** list()
    {
        pointers_.clear();
        for (Bytes& r : records_)
            pointers_.push_back(reinterpret_cast<qlRuntimeTypeProperty*>(r.data()));
        pointers_.push_back(nullptr);
        return pointers_.data();
    }

private:
    std::list<Bytes> records_;
    std::vector<qlRuntimeTypeProperty*> pointers_;
};

}  // namespace qltest
