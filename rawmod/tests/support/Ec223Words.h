// Writing the 32-bit little-endian words of an EC223 file record in the tests, by word index.
#pragma once

#include <cstdint>
#include <cstring>

namespace rawtest {

inline void putWord(uint8_t* record, uint32_t index, int32_t v)
{
    std::memcpy(record + 4 * index, &v, 4);
}

inline int32_t getWord(const uint8_t* record, uint32_t index)
{
    int32_t v;
    std::memcpy(&v, record + 4 * index, 4);
    return v;
}

}  // namespace rawtest
