/*
 * Prepares and applies a white balance for one sample at a time. Balancing checks the settings and
 * must run before Balance, because it stores the black level and the keep-negative flag that
 * Balance reads.
 */
#include "qlEC223ReducedWhiteBalance.h"

#include <algorithm>
#include <cmath>

#include "qlEC223Context.h"
#include "qlEC223Records.h"
#include "qlEC223WhiteBalance.h"
#include "qlRawModStatus.h"

namespace ec223 {

// Just the exposure above 32 counts here: 48 gives a factor of 2^0.5 and 64 gives 2, while 32 and
// below give 1.
int32_t qlEC223PreWB_MakeRGBGOGProcs::Balancing(int32_t gains[3], double* factor)
{
    if (!m_raw)
        return QL_RAW_MISSING;
    const qlEC223Context* c = static_cast<const qlEC223Context*>(m_raw->moduleState.get());
    if (!c)
        return QL_RAW_MISSING;
    const qlEC223UserParams user = c->userParams;
    if (user.wbResult.wbDone == 0 || user.exposure < -64 || user.exposure > 64)
        return QL_RAW_BAD_SETTING;
    gains[0] = user.wbResult.wbGainR;
    gains[1] = user.wbResult.wbGainG1;
    gains[2] = user.wbResult.wbGainB;
    *factor = user.exposure > 32 ? std::pow(2.0, (user.exposure - 32) * 0.03125) : 1.0;
    const qlVK2developInfo& info = qlInfoOf(*m_raw);
    m_black = int32_t(uint32_t(qlInt32At(info.wbData, kWbDataBlackLevel)) * 4u);
    m_keepNegative = int16_t(info.cameraSettings[16]) == kKeepNegativeIsoCode;
    return 0;
}

int32_t qlEC223PreWB_MakeRGBGOGProcs::Balance(uint16_t sample, int32_t gain, double factor) const
{
    // The product is a 32-bit one, as the camera's.
    const int32_t product = int32_t(uint32_t(int32_t(sample) - m_black) * uint32_t(gain));
    // A gain of 1024 with factor 1 leaves the difference unscaled before the pedestal is added.
    const double v = std::trunc(double(product) * factor * (1.0 / 1024) + kPedestal);
    if (v >= kLimit + 1)
        return kLimit;
    if (v < 0 && !m_keepNegative)
        return 0;
    return int32_t(std::max(v, double(INT32_MIN)));
}

}  // namespace ec223
