#include "qlP02Params.h"

#include <cstring>

namespace p02 {

namespace {

// One field: where it lies in the caller's block, its width there, whether it is signed, where
// it goes in the working block and its width there.
struct qlParamField {
    uint16_t from;
    uint8_t fromBytes;
    bool isSigned;
    uint16_t to;
    uint8_t toBytes;
};

constexpr qlParamField kFields[] = {
    {0, 2, false, 0, 2},
    {2, 2, false, 2, 2},     // values-given flag
    {4, 2, false, 4, 2},
    {6, 2, false, 6, 2},     // the processing switch
    {8, 2, true, 48, 4},     // luminance
    {10, 2, true, 52, 4},    // colour
    {12, 2, true, 56, 4},    // sharpness
    {40, 2, true, 28, 4},    // white-balance setting
    {52, 2, false, 10, 2},   // white-balance done flag
    {58, 4, true, 12, 4},    // the four white-balance gains
    {62, 4, true, 16, 4},
    {66, 4, true, 20, 4},
    {70, 4, true, 24, 4},
};

// The caller's two click-point words make one: x << 16 plus the low half of y.
constexpr uint16_t kClickX = 44, kClickY = 48, kClickTo = 32;
// The tone curves, byte for byte.
constexpr uint16_t kCurvesFrom = 284, kCurvesTo = 74, kCurvesBytes = 200;

// Values every given block develops with.
constexpr struct {
    uint16_t to;
    uint8_t bytes;
    int32_t value;
} kConstants[] = {
    {60, 4, 1},  // matrix option
    {64, 4, 0},  // exposure adjustment
    {68, 2, 1},  // chroma median on
};

// The result goes back twice: its done flag alone where the caller's flag is read, and the whole
// result (flag and four gains) behind it.
constexpr uint16_t kResultFlagTo = 52, kResultTo = 56;

int32_t readField(const uint8_t* at, uint8_t bytes, bool isSigned)
{
    if (bytes == 2) {
        uint16_t v;
        std::memcpy(&v, at, 2);
        return isSigned ? int32_t(int16_t(v)) : int32_t(v);
    }
    int32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

void writeField(uint8_t* at, uint8_t bytes, int32_t value)
{
    if (bytes == 2) {
        const uint16_t v = uint16_t(value);
        std::memcpy(at, &v, 2);
    } else {
        std::memcpy(at, &value, 4);
    }
}

}  // namespace

void qlTakeCallerParams(const qlcDevelopParams* given, qlcDevelopParams& block)
{
    std::memset(&block, 0, sizeof block);
    if (!given)
        return;
    const auto* from = reinterpret_cast<const uint8_t*>(given);
    auto* to = reinterpret_cast<uint8_t*>(&block);
    for (const qlParamField& f : kFields)
        writeField(to + f.to, f.toBytes, readField(from + f.from, f.fromBytes, f.isSigned));
    const uint32_t x = uint32_t(readField(from + kClickX, 4, true));
    const uint32_t y = uint32_t(readField(from + kClickY, 2, false));
    writeField(to + kClickTo, 4, int32_t((x << 16) + y));
    std::memcpy(to + kCurvesTo, from + kCurvesFrom, kCurvesBytes);
    for (const auto& c : kConstants)
        writeField(to + c.to, c.bytes, c.value);
}

void qlGiveCallerResult(const qlcDevelopParams& block, qlcDevelopParams& given)
{
    auto* to = reinterpret_cast<uint8_t*>(&given);
    const auto* from = reinterpret_cast<const uint8_t*>(&block);
    std::memcpy(to + kResultTo, from + QL_WB_RESULT_OFFSET, QL_WB_RESULT_BYTES);
    std::memcpy(to + kResultFlagTo, from + QL_WB_RESULT_OFFSET, 2);
}

}  // namespace p02
