#include "qlcToneCurveCash.h"

#include <cstring>

#include "memory/qlHandleMemory.h"

namespace p01 {

qlcToneCurveCash::qlcToneCurveCash(int32_t w, int32_t h) : width(w), height(h) {}

qlcToneCurveCash::~qlcToneCurveCash()
{
    Drop();
}

int32_t qlcToneCurveCash::Prepare(qlcDevelopRequest r, int32_t bits)
{
    Drop();
    request = r;
    bitsPerSample = bits;
    int64_t areaWidth = 0;
    int64_t areaHeight = 0;
    if (r.left || r.top || r.right || r.bottom) {
        areaWidth = int64_t(r.right) - r.left + 1;
        areaHeight = int64_t(r.bottom) - r.top + 1;
    } else {
        areaWidth = ((int64_t(width) * r.scale) >> 12) + 1;
        areaHeight = ((int64_t(height) * r.scale) >> 12) + 1;
    }
    // A request the develop will refuse, or one too large to hold, leaves the cache empty.
    const int64_t bytes = areaWidth * areaHeight * (bits / 8) * 3;
    if (areaWidth <= 0 || areaHeight <= 0 || bytes <= 0 || bytes > int64_t(UINT32_MAX))
        return 0;
    buffer = static_cast<uint8_t*>(qlAllocMem(uint32_t(bytes)));
    bufferBytes = buffer ? uint32_t(bytes) : 0;
    return 0;
}

uint8_t* qlcToneCurveCash::Lookup(qlcDevelopRequest r, const uint8_t* given)
{
    if (!buffer)
        return nullptr;
    if (std::memcmp(&r, &request, sizeof r) != 0 || !qlSameDevelopIgnoringTone(params, given)) {
        Drop();
        return nullptr;
    }
    return buffer;
}

int32_t qlcToneCurveCash::Drop()
{
    qlFreeMem(buffer);
    buffer = nullptr;
    bufferBytes = 0;
    return 0;
}

int32_t qlcToneCurveCash::StoreParams(const uint8_t* given)
{
    std::memcpy(params, given, kParamsBytes);
    return 0;
}

}  // namespace p01
