#include "qlEC223Develop.h"

#include <cstddef>
#include <cstring>

#include "module/qlcRawInfo.h"
#include "qlEC223DevelopInfo.h"
#include "qlRawModStatus.h"

namespace ec223 {

namespace {

constexpr uint8_t kRgb8 = 4, kRgb16 = 7, kRgb8Too = 0x87;
constexpr uint32_t kParamsOnly = 7;
constexpr int32_t kMendedWbWord = 0x195000;

}  // namespace

int32_t qlScaledSide(int32_t side, int32_t scale)
{
    return int32_t((int64_t(scale) * side + 2048) >> 12);
}

qlDevT_Dimension qlDevelopRegion(const qlcDevelopRequest* given)
{
    qlDevT_Dimension d{};
    if (given) {
        d.left = given->left;
        d.right = given->right;
        d.top = given->top;
        d.bottom = given->bottom;
        d.scale = given->scale;
    }
    if (d.scale == 0)
        d.scale = 4096;
    if (d.bottom == 0) {
        d.left = 0;
        d.top = 0;
        d.right = qlScaledSide(kFrameWidth, d.scale) - 1;
        d.bottom = qlScaledSide(kFrameHeight, d.scale) - 1;
    }
    return d;
}

int32_t qlResampleNearestRGB8(int32_t srcWidth, int32_t, int32_t dstWidth, int32_t dstHeight, double step,
                              const uint8_t* src, uint8_t* dst)
{
    for (int32_t i = 0; i < dstHeight; ++i) {
        const uint8_t* row = src + size_t(int32_t(i * step)) * size_t(srcWidth) * 3;
        for (int32_t j = 0; j < dstWidth; ++j) {
            std::memcpy(dst, row + size_t(int32_t(j * step)) * 3, 3);
            dst += 3;
        }
    }
    return 0;
}

void qlMendWbData(uint8_t* wbData)
{
    int32_t version;
    std::memcpy(&version, wbData, 4);
    if (version <= 3)
        std::memcpy(wbData + 688, &kMendedWbWord, 4);
}

int32_t qlDevelopEC223(qlcRawInfo* raw, uint32_t mode, qlcDevelopRequest, uint8_t outputKind, qlcDevelopParams*,
                       qllStream* out)
{
    const uint32_t kind = mode & 0x0FFFFFFF;
    if (!raw)
        return QL_RAW_BAD_SETTING;
    if (raw->record.size() == sizeof(qlVK2developInfo))
        qlMendWbData(raw->record.data() + offsetof(qlVK2developInfo, wbData));
    if (outputKind != kRgb8 && outputKind != kRgb16 && outputKind != kRgb8Too)
        return QL_RAW_BAD_SETTING;
    if (!out && kind != kParamsOnly)
        return QL_RAW_MISSING;
    return QL_RAW_CORRUPT;
}

}  // namespace ec223
