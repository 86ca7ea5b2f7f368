// The white balance of the EC223 reduced-size develops: the decimated caches less four times
// the colour record's black level, times the develop's gains and the brightness above the
// exposure's doubling, on the framework stage's pedestal and limit; below 0 only at the
// sensitivity whose code keeps negative values.
#pragma once

#include "detail/qlcPreWB_MakeRGBGOGProcs.h"

namespace ec223 {

class qlEC223PreWB_MakeRGBGOGProcs : public ::qlcPreWB_MakeRGBGOGProcs {
public:
    using ::qlcPreWB_MakeRGBGOGProcs::qlcPreWB_MakeRGBGOGProcs;

    // The ISO code (camera settings word 16) whose reduced white balance keeps negative values.
    static constexpr int16_t kKeepNegativeIsoCode = 17984;

protected:
    // 96 without a white-balance result or for an exposure outside -64 ... 64.
    int32_t Balancing(int32_t gains[3], double* factor) override;
    int32_t Balance(uint16_t sample, int32_t gain, double factor) const override;

private:
    int32_t m_black = 0;
    bool m_keepNegative = false;
};

}  // namespace ec223
