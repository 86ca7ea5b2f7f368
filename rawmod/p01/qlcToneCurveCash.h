// The RAW object's cache of a develop's untoned 8-bit RGB output, with the request and the
// parameter block it was made with, so that a repeated develop that changes only its tone
// curves is answered by passing the cached bytes through new tone tables.
#pragma once

#include <stdint.h>

#include "qlDevelopRecords.h"
#include "qlP01Params.h"

namespace p01 {

class qlcToneCurveCash {
public:
    qlcToneCurveCash(int32_t width, int32_t height);
    virtual ~qlcToneCurveCash();
    qlcToneCurveCash(const qlcToneCurveCash&) = delete;
    qlcToneCurveCash& operator=(const qlcToneCurveCash&) = delete;

    // A new, zero-filled buffer for the output of the request (its rectangle, or the whole image
    // at its scale) at bitsPerSample x 3 a pixel; none when that cannot be had. Always 0.
    int32_t Prepare(qlcDevelopRequest request, int32_t bitsPerSample);
    // The same for an output area the develop has already scaled and clipped: the buffer holds
    // exactly what the develop will write.
    int32_t Prepare(qlcDevelopRequest request, int32_t bitsPerSample, int64_t areaWidth, int64_t areaHeight);
    // The buffer when the request is the cached one in every byte and the blocks ask for the same
    // develop apart from tone curves; otherwise the buffer goes and the result is null.
    uint8_t* Lookup(qlcDevelopRequest request, const uint8_t* params);
    int32_t Drop();
    int32_t StoreParams(const uint8_t* params);

    int32_t lineLength = 0;
    int32_t byteCount = 0;
    uint8_t params[kParamsBytes] = {};
    int32_t bitsPerSample = 16;
    int32_t width;
    int32_t height;
    qlcDevelopRequest request{};
    uint8_t* buffer = nullptr;
    uint32_t bufferBytes = 0;
};

}  // namespace p01
