// The second line's parameter set: one layout for all seven families. Its memory image (16436
// bytes, host byte order) is exchanged whole between RAW objects through streams, so every
// field keeps its byte offset.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qlImageRecords.h"

namespace devlibb {

#pragma pack(push, 2)

struct qlDevT_ToneCurve12 {
    uint16_t count;
    uint16_t points[24];  // 12 points of x, y
};

struct qlDevT_ClickWB {
    int32_t valid;
    int32_t coefficient[4];
};

struct LooksetNameEntry {
    int32_t styleId;
    char name[32];
};

struct qlDevT_ParamSet {
    int32_t unused;
    int32_t family;
    int32_t subGeneration;
    uint32_t modelId;
    int32_t whiteBalance;         // 0x1001
    int32_t whiteBalanceFallback;  // what 0x1001 = -2 stands for
    int32_t clickPoint;           // 0x7002
    int32_t colourTemperature;    // 0x643003
    int32_t v2004;
    int32_t v2005;
    int32_t v2006;
    int32_t v1007;
    int32_t v2008;
    int32_t v2009;
    int32_t v2015;
    int32_t v1011;
    int32_t v200A;
    int32_t v2012;
    int32_t adapterWord;
    int32_t colourSpace;  // 0x100C
    int32_t v400D;
    int32_t v4015;
    uint16_t toneCurves5013[24];
    qlDevT_ToneCurve12 toneCurves5016[3];
    qlDevT_ClickWB clickWB;
    uint16_t padding306;
    int32_t v1019;
    int32_t v1020;
    int32_t looksetId;  // 0x1022
    int32_t styleParamTable[54];
    uint32_t looksetNameCount;  // 0x7023 starts here (364 bytes)
    LooksetNameEntry looksetNames[10];
    int32_t effectiveStyleId;  // the style code word: 134 switches items
    int32_t styleIdAsShot;
    int32_t userStyleWords[6];
    uint8_t firstTableArea[5848];
    uint8_t secondArea[1460];
    uint8_t thirdTableArea[8196];
};

#pragma pack(pop)

static_assert(sizeof(qlDevT_ParamSet) == 16436, "parameter-set image");
static_assert(offsetof(qlDevT_ParamSet, whiteBalance) == 16);
static_assert(offsetof(qlDevT_ParamSet, colourSpace) == 76);
static_assert(offsetof(qlDevT_ParamSet, toneCurves5013) == 88);
static_assert(offsetof(qlDevT_ParamSet, toneCurves5016) == 136);
static_assert(offsetof(qlDevT_ParamSet, clickWB) == 286);
static_assert(offsetof(qlDevT_ParamSet, v1019) == 308);
static_assert(offsetof(qlDevT_ParamSet, looksetId) == 316);
static_assert(offsetof(qlDevT_ParamSet, looksetNameCount) == 536);
static_assert(offsetof(qlDevT_ParamSet, effectiveStyleId) == 900);
static_assert(offsetof(qlDevT_ParamSet, firstTableArea) == 932);
static_assert(offsetof(qlDevT_ParamSet, secondArea) == 6780);
static_assert(offsetof(qlDevT_ParamSet, thirdTableArea) == 8240);

// Value kinds of QLDevelopGetParamValue.
enum ParamValueKind : uint32_t {
    kKindAtCapture = 0,
    kKindEdit = 1,
    kKindMinimum = 2,
    kKindMaximum = 3,
    kKindDefault = 4,
    kKindReflected = 5,
};

constexpr int32_t kParamEnd = 0x7FFFFFFF;      // ends every enumeration; a value that does not apply
constexpr int32_t kParamMissing = 0x7FFFFFFE;  // a value a plural object does not have
constexpr uint32_t kAnswerSupported = 4097;
constexpr uint32_t kAnswerNotApplicable = 4096;
constexpr uint32_t kAnswerUnsupported = 0;

// Bits 12 to 15 of an item: its value class; bits 16 to 27: the step of class 3.
constexpr uint32_t ItemClass(uint32_t item) { return (item >> 12) & 0xF; }
constexpr uint32_t ItemStep(uint32_t item) { return (item >> 16) & 0xFFF; }

// The set word an item is kept in, or null for block items and items the set does not hold.
int32_t* ParamSlot(qlDevT_ParamSet& set, uint32_t item);

}  // namespace devlibb
