// The develop parameter set: one 692-byte layout with an area per parameter family, so that one
// record serves every module. Fields are read and written in place at their byte offsets, in the
// machine's order; the parameter stream stores the same layout big-endian.
#pragma once

#include <cstdint>
#include <cstring>

namespace devlib {

constexpr uint32_t kParamSetSize = 692;
constexpr uint16_t kParamSetVersion = 0x8003;
constexpr int32_t kNoValue = 0x7FFFFFFE;  // parameter-only objects
constexpr int32_t kNoPoint = 0x7FFFFFFF;
constexpr uint32_t kCurvesSize = 200;

struct qlDevT_ParamSet {
    uint8_t bytes[kParamSetSize];
};
static_assert(sizeof(qlDevT_ParamSet) == 692, "the parameter set is 692 bytes");

// Byte offsets of the fields.
namespace ps {
constexpr uint32_t kVersion = 0;
constexpr uint32_t kSize = 2;
// Family 0.
constexpr uint32_t kF0WhiteBalance = 4;      // 0x1001
constexpr uint32_t kF0ClickPoint = 8;        // 0x7002
constexpr uint32_t kF0Temperature = 12;      // 0x643003
constexpr uint32_t kF0TemperatureTint = 16;  // 0x2004
constexpr uint32_t kF0Item2006 = 20;
constexpr uint32_t kF0ColourMode = 24;       // 0x1007
constexpr uint32_t kF0Item2008 = 28;
constexpr uint32_t kF0Item2009 = 32;
constexpr uint32_t kF0Item200a = 36;
constexpr uint32_t kF0Item400b = 40;
constexpr uint32_t kF0Item100c = 44;
constexpr uint32_t kF0Linear = 48;           // 0x400d
constexpr uint32_t kF0Item200e = 52;
constexpr uint32_t kF0Curves = 56;           // 0x5017
constexpr uint32_t kF0WbArea = 256;          // 18 bytes
constexpr uint32_t kF0WbAreaSize = 18;
constexpr uint32_t kUnused = 274;            // 12 bytes
constexpr uint32_t kF0Tintset = 286;         // 0x6010, a registry id
constexpr uint32_t kF0ModelId = 290;
// Family 1.
constexpr uint32_t kF1Area = 294;
constexpr uint32_t kF1Carried294 = 294;
constexpr uint32_t kF1Changed = 296;
constexpr uint32_t kF1Carried298 = 298;
constexpr uint32_t kF1Linear = 300;          // 0x400d
constexpr uint32_t kF1Item2008 = 304;
constexpr uint32_t kF1Item2009 = 308;
constexpr uint32_t kF1Item200a = 312;
constexpr uint32_t kF1Item400b = 316;
constexpr uint32_t kF1ModelId = 320;
constexpr uint32_t kF1Reserved = 324;
constexpr uint32_t kF1WhiteBalance = 328;    // 0x1001
constexpr uint32_t kF1ClickFlag = 332;
constexpr uint32_t kF1ClickX = 334;
constexpr uint32_t kF1ClickY = 338;
constexpr uint32_t kF1WbArea = 342;          // 104 bytes
constexpr uint32_t kF1WbAreaSize = 104;
constexpr uint32_t kF1Curves = 446;          // 0x5017
constexpr uint32_t kF1ColourMode = 646;      // 0x1007
// Family 0 again: the later items and the EC223 white-balance area.
constexpr uint32_t kF0Item2024 = 650;        // 0x2024 .. 0x2027, four s32
constexpr uint32_t kF0Ec223WbArea = 666;     // 26 bytes
constexpr uint32_t kF0Ec223WbAreaSize = 26;
}  // namespace ps

inline int32_t Get32(const qlDevT_ParamSet& set, uint32_t offset)
{
    int32_t v;
    std::memcpy(&v, set.bytes + offset, 4);
    return v;
}

inline void Set32(qlDevT_ParamSet& set, uint32_t offset, int32_t value)
{
    std::memcpy(set.bytes + offset, &value, 4);
}

inline uint16_t Get16(const qlDevT_ParamSet& set, uint32_t offset)
{
    uint16_t v;
    std::memcpy(&v, set.bytes + offset, 2);
    return v;
}

inline void Set16(qlDevT_ParamSet& set, uint32_t offset, uint16_t value)
{
    std::memcpy(set.bytes + offset, &value, 2);
}

inline void Clear(qlDevT_ParamSet& set, uint32_t offset, uint32_t length)
{
    std::memset(set.bytes + offset, 0, length);
}

// A fresh set: zero, with its version and size words.
inline qlDevT_ParamSet NewParamSet()
{
    qlDevT_ParamSet set{};
    Set16(set, ps::kVersion, kParamSetVersion);
    Set16(set, ps::kSize, kParamSetSize);
    return set;
}

}  // namespace devlib
