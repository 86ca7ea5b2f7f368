// What both develop paths set up before their line loops: their own copy of the parameter body
// with the "as shot" settings resolved from the file, the white-balance section filled once and
// handed back to the caller, the working parameters of the camera table, the colour settings of
// the develop's colour temperature and the mosaic gains.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "qlP01CameraParams.h"
#include "qlP01DevelopInfo.h"
#include "qlP01Geometry.h"
#include "qlP01Params.h"
#include "qlP01WorkParams.h"
#include "qllStream.h"

namespace p01 {

constexpr size_t kBodyBytes = kParamsBytes - kParamsBodyOffset;

// Byte offsets in the body (the block without its first six bytes).
constexpr size_t bodyAt(size_t blockOffset)
{
    return blockOffset - kParamsBodyOffset;
}

struct VkfPlay_PathParams {
    uint8_t body[kBodyBytes];
    VkfPlay_CameraParams table;   // the working parameters point into it
    VkfPlay_CameraRecord record;
    VkfPlay_WorkParams work;
    VkfPlay_ColourMatrix matrix;
    VkfPlay_CrossMix mix;
    int32_t gains[4];             // by mosaic channel, 1/256
};

// Copies the body and replaces each "as shot" setting (-10) by the file's: the curve, chroma and
// kernel settings by words 13, 14 and 15 of the camera settings, the white-balance mode by word 7
// of the shot information.
void VkfPlay_CopyPathParams(const uint8_t* body, const qlP01DevelopInfo* info, VkfPlay_PathParams* params);

// When the copy's white balance is not computed yet, computes it on the work plane and marks it;
// then puts the copy's section into the caller's body, the caller's own mode word kept. custom:
// the reduced path keeps the custom result in the body's saved copy as well. The step's status.
int32_t VkfPlay_PathWhiteBalance(qllStream* plane, const qlAwbGeometry* full, const qlP01DevelopInfo* info,
                                 VkfPlay_PathParams* params, uint8_t* callerBody, bool keepCustomCopy);

// The camera table (the file's, else the built-in one), the camera record, the working
// parameters, the colour matrix and cross-mix of the colour temperature (for every output kind)
// and the gains of the section, times 4. 0 or 0x20140000.
int32_t VkfPlay_DerivePathParams(const qlP01DevelopInfo* info, VkfPlay_PathParams* params);

}  // namespace p01
