// The 484-byte parameter block of the EC404_301 module as its tests fill and read it: values put
// and got at byte offsets, since the block crosses the module's border as bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace p01test {

struct P01Block {
    template <class T>
    void put(size_t at, T v)
    {
        std::memcpy(bytes + at, &v, sizeof v);
    }
    template <class T>
    T get(size_t at) const
    {
        T v;
        std::memcpy(&v, bytes + at, sizeof v);
        return v;
    }
    uint8_t bytes[484] = {};
};

}  // namespace p01test
