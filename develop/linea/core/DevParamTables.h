// The develop parameter items: their classes, the item lists of each family, the value lists,
// ranges and defaults, and where each item lives in a parameter set.
#pragma once

#include <cstdint>

#include "DevRawObject.h"

namespace devlib {

namespace item {
constexpr uint32_t kWhiteBalance = 0x1001;
constexpr uint32_t kClickPoint = 0x7002;
constexpr uint32_t kTemperature = 0x643003;
constexpr uint32_t kTint = 0x2004;
constexpr uint32_t k2006 = 0x2006;
constexpr uint32_t kColourMode = 0x1007;
constexpr uint32_t k2008 = 0x2008;
constexpr uint32_t k2009 = 0x2009;
constexpr uint32_t k200a = 0x200a;
constexpr uint32_t k400b = 0x400b;
constexpr uint32_t k100c = 0x100c;
constexpr uint32_t kLinear = 0x400d;
constexpr uint32_t k200e = 0x200e;
constexpr uint32_t k2024 = 0x2024;
constexpr uint32_t k2025 = 0x2025;
constexpr uint32_t k2026 = 0x2026;
constexpr uint32_t k2027 = 0x2027;
constexpr uint32_t kCurves = 0x5017;
constexpr uint32_t kTintset = 0x6010;
}  // namespace item

enum ItemClass : uint32_t {
    kClassList = 0x1000,
    kClassRange = 0x2000,
    kClassStepped = 0x3000,
    kClassBoolean = 0x4000,
    kClassData = 0x5000,
    kClassReference = 0x6000,
    kClassPoint = 0x7000,
};

constexpr uint32_t ClassOf(uint32_t id)
{
    return id & 0xF000;
}

constexpr int32_t StepOf(uint32_t id)
{
    return static_cast<int32_t>((id >> 16) & 0xFFF);
}

constexpr uint32_t kSupported = 4097;
constexpr uint32_t kWithoutEffect = 4096;
constexpr int32_t kEndOfValues = 0x7FFFFFFF;

// Item lists end with 0.
const uint32_t* SupportList(const qlDevT_RAWObject& object);
const uint32_t* EnumerationList(const qlDevT_RAWObject& object);
bool ListHolds(const uint32_t* list, uint32_t id);

// Value lists end with kEndOfValues; null when the item has none on this object.
const int32_t* ValueList(const qlDevT_RAWObject& object, uint32_t id);

// Whether value 6 of the white balance is offered: the camera's own white balance was 6, 15 or
// 16, and never on a parameter-only object.
bool OffersWhiteBalance6(const qlDevT_RAWObject& object);

// Minimum and maximum of a range, stepped or boolean item; false when the item has no row.
bool RangeOf(const qlDevT_RAWObject& object, uint32_t id, int32_t& minimum, int32_t& maximum);
// The default of an item other than the curves; false when it has none.
bool DefaultOf(const qlDevT_RAWObject& object, uint32_t id, int32_t& value);

// The byte offset of the item's s32 field in the object's family area; false when the family
// does not store the item there (curves and the click point of family 1 are handled apart).
bool FieldOf(uint32_t family, uint32_t id, uint32_t& offset);

inline uint32_t CurvesOffset(uint32_t family)
{
    return family == 0 ? ps::kF0Curves : ps::kF1Curves;
}

inline uint32_t ColourModeOffset(uint32_t family)
{
    return family == 0 ? ps::kF0ColourMode : ps::kF1ColourMode;
}

inline uint32_t WhiteBalanceOffset(uint32_t family)
{
    return family == 0 ? ps::kF0WhiteBalance : ps::kF1WhiteBalance;
}

}  // namespace devlib
