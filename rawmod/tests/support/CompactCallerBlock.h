// The develop library's 486-byte block as the modules of the later compact generation take it,
// written and read by byte offset.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <cstring>

#include "qlCompactParams.h"

namespace rawtest {

struct CompactCallerBlock {
    alignas(8) uint8_t bytes[QL_COMPACT_CALLER_BLOCK_BYTES] = {};
    qlcDevelopParams* params() { return reinterpret_cast<qlcDevelopParams*>(bytes); }
    void u16(size_t at, uint16_t v) { std::memcpy(bytes + at, &v, 2); }
    void u32(size_t at, uint32_t v) { std::memcpy(bytes + at, &v, 4); }
    uint16_t u16At(size_t at) const
    {
        uint16_t v;
        std::memcpy(&v, bytes + at, 2);
        return v;
    }
    int32_t s32At(size_t at) const
    {
        int32_t v;
        std::memcpy(&v, bytes + at, 4);
        return v;
    }
    // The caller's white-balance result: its flag and four gains.
    void giveGains(int32_t g0, int32_t g1, int32_t g2, int32_t g3)
    {
        u16(54, 1);
        u32(60, uint32_t(g0));
        u32(64, uint32_t(g1));
        u32(68, uint32_t(g2));
        u32(72, uint32_t(g3));
    }
};

}  // namespace rawtest
