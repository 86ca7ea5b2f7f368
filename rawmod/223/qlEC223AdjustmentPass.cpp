/*
 * Runs the steps that refine a develop's parameter blocks, each only if those before it returned
 * 0. The level sum is computed once and shared by the steps that need it. Both tuning blocks are
 * checked first, before either output block is touched.
 */
#include "qlEC223AdjustmentPass.h"

#include "qlEC223ColourParams.h"
#include "qlEC223SensitivityParams.h"
#include "qlRawModStatus.h"
#include "qlWrap32.h"

namespace ec223 {

int32_t qlComputeDevelopParams(const uint8_t* wbData, const qlEC223UserParams& user, const qlParamSource& source,
                               const qlVK2developInfo& info, int32_t developKind, int32_t scale, int32_t* p,
                               int32_t* colour)
{
    if (!source.tuningB || !source.tuningC)
        return QL_RAW_MISSING;
    const int32_t levelSum = qlLevelSum(wbData);
    int32_t* effectLevels = p + kEffectLevels;
    int32_t st = qlSelectLumaMixRecord(wbData, levelSum, user, info, p);
    if (!st)
        st = qlComputeGainHeadroom(user.wbResult, colour);
    if (!st)
        st = qlInterpolateColourMatrix(user, source, info, colour);
    if (!st)
        st = qlAddColourOffsets(wbData, levelSum, source, colour);
    if (!st)
        st = qlAdjustEffectLevels(source.tuningC, levelSum, effectLevels);
    if (!st)
        st = qlClampEffectLevels(user, effectLevels);
    if (!st && user.colourEffect == 4)
        st = qlLoadFixedColourMatrix(source, colour);
    if (st)
        return st;
    // The chroma suppression reads the gains' headroom among its fixed words.
    for (int i = 0; i < 3; ++i)
        p[547 + i] = colour[26 + i];
    st = qlApplySensitivityParams(wbData, user, info, levelSum, p);
    if (!st)
        st = qlSetBrightnessParams(source.tuningB, info, p);
    if (st)
        return st;
    // Full scale is 4096, so only reduced develops of kind 2 get here. The pony level is 4 up to
    // scale 1023, rises linearly towards its own value up to 3071 and is unchanged above: a level
    // of 20 at scale 2048 becomes 16 * 1024 / 2048 + 4 = 12.
    if (developKind == 2 && scale <= 4095) {
        qlScaleApcLevels(source.tuningB, scale, p[kApcGainScale], p[kLgGainLevel], &p[kApcGainScale],
                         &p[kLgGainLevel]);
        if (scale <= 1023)
            p[kPonyLevel] = 4;
        else if (scale <= 3071)
            p[kPonyLevel] = w32::add(w32::div(w32::mul(w32::sub(p[kPonyLevel], 4), scale - 1024), 2048), 4);
    }
    return 0;
}

}  // namespace ec223
