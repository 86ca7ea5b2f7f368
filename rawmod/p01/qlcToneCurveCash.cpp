/*
 * Holds one buffer together with the request and parameter block that describe it. Prepare
 * replaces the buffer and records the request, StoreParams records the block separately, and
 * Lookup hands the buffer out only while both still match.
 */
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
    int64_t areaWidth = 0;
    int64_t areaHeight = 0;
    // The rectangle's edges are inclusive, so 10 to 19 is 10 pixels wide. Four zeros mean the
    // whole image, with the scale in 1/4096 steps: width 3000 at 2048 gives 1500 + 1 = 1501.
    if (r.left || r.top || r.right || r.bottom) {
        areaWidth = int64_t(r.right) - r.left + 1;
        areaHeight = int64_t(r.bottom) - r.top + 1;
    } else {
        areaWidth = ((int64_t(width) * r.scale) >> 12) + 1;
        areaHeight = ((int64_t(height) * r.scale) >> 12) + 1;
    }
    return Prepare(r, bits, areaWidth, areaHeight);
}

int32_t qlcToneCurveCash::Prepare(qlcDevelopRequest r, int32_t bits, int64_t areaWidth, int64_t areaHeight)
{
    // The old buffer goes first, so no early return can leave it paired with the new request.
    Drop();
    request = r;
    bitsPerSample = bits;
    // A request the develop will refuse, or one too large to hold, leaves the cache empty; the
    // sides are bounded before they are multiplied, so that no product can overflow.
    const int64_t pixelBytes = int64_t(bits / 8) * 3;
    if (areaWidth <= 0 || areaHeight <= 0 || pixelBytes <= 0 || areaWidth > int64_t(UINT32_MAX) ||
        areaHeight > int64_t(UINT32_MAX) / (areaWidth * pixelBytes))
        return 0;
    const int64_t bytes = areaWidth * areaHeight * pixelBytes;
    buffer = static_cast<uint8_t*>(qlAllocMem(uint32_t(bytes)));
    bufferBytes = buffer ? uint32_t(bytes) : 0;
    return 0;
}

uint8_t* qlcToneCurveCash::Lookup(qlcDevelopRequest r, const uint8_t* given)
{
    if (!buffer)
        return nullptr;
    if (std::memcmp(&r, &request, sizeof r) != 0 || !qlSameDevelopIgnoringTone(params, given)) {
        // One mismatch discards the buffer for good; repeating the earlier request afterwards
        // finds nothing.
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
