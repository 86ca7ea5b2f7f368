#include "qlCompactParams.h"

#include <cstring>

#include "develop/qlParamFields.h"

namespace {

constexpr qlParamField kFields[] = {
    {0, 2, false, 0, 2},
    {2, 2, false, 2, 2},    // values-given flag
    {4, 2, false, 4, 2},
    {6, 2, false, 6, 2},    // the simple-processing word (modes 2 and 3 clear it)
    {8, 2, true, 48, 4},    // the three custom settings
    {10, 2, true, 52, 4},
    {12, 2, true, 56, 4},
    {14, 2, true, 44, 4},   // colour effect
    {42, 2, true, 28, 4},   // white-balance setting
    {54, 2, false, 10, 2},  // white-balance result flag
    {60, 4, true, 12, 4},   // the four white-balance results
    {64, 4, true, 16, 4},
    {68, 4, true, 20, 4},
    {72, 4, true, 24, 4},
};

// The click point: x (the low half of the caller's 32-bit word) high, y low.
constexpr uint16_t kClickX = 46, kClickY = 50, kClickTo = 32;
constexpr uint16_t kCurvesFrom = 286, kCurvesTo = 74, kCurvesBytes = 200;

constexpr qlParamConstant kConstants[] = {
    {60, 4, 1},  // matrix option
    {68, 2, 1},  // chroma median on
};

constexpr uint16_t kResultFlagTo = 54, kResultTo = 58;

}  // namespace

void qlCompactTakeParams(const qlcDevelopParams* given, qlcDevelopParams& block)
{
    std::memset(&block, 0, sizeof block);
    if (!given)
        return;
    const auto* from = reinterpret_cast<const uint8_t*>(given);
    auto* to = reinterpret_cast<uint8_t*>(&block);
    qlCopyParamFields(kFields, from, to);
    uint32_t x;
    uint16_t y;
    std::memcpy(&x, from + kClickX, 4);
    std::memcpy(&y, from + kClickY, 2);
    const uint32_t click = (x << 16) | y;
    std::memcpy(to + kClickTo, &click, 4);
    std::memcpy(to + kCurvesTo, from + kCurvesFrom, kCurvesBytes);
    qlSetParamConstants(kConstants, to);
}

void qlCompactGiveResult(const qlcDevelopParams& block, qlcDevelopParams& given)
{
    auto* to = reinterpret_cast<uint8_t*>(&given);
    const auto* from = reinterpret_cast<const uint8_t*>(&block);
    std::memcpy(to + kResultFlagTo, from + QL_WB_RESULT_OFFSET, 2);
    std::memcpy(to + kResultTo, from + QL_WB_RESULT_OFFSET, QL_WB_RESULT_BYTES);
}
