// How the 110, 111 and 112 cameras' white balance combines gain sets: blends along the white
// locus, the presets of a light source, the estimate of a dim scene from all its blocks, the
// flash zones and the mix of flash and ambient light by their shares, and the clamp into the
// light source's limits.
#pragma once

#include <array>

#include "qlP02AwbGains.h"
#include "qlP02AwbLists.h"

namespace p02 {

// The preset of the conditions' type; with flag 0 the automatic type blends its two presets by
// the scene level, with flag 1 it takes the type-1 preset. False for a type without one.
bool AwbLookupPresetGains(const AwbTable& t, const AwbConditions& c, int flag, AwbGains* out);

// share percent of a and the rest of b, along the second locus; a set without a point gives way
// to the other. The share is a byte.
AwbGains AwbBlendGains(const AwbTable& t, const AwbGains& a, const AwbGains& b, int share);

// The gains of the four centre blocks, the type-1 preset mixed in when hardly any pixel counted.
AwbGains AwbCentreGains(const AwbTable& t, const AwbConditions& c, const AwbBlockRecord& centre);

// The gains of the mean point of all blocks, weighted by their pixels, each block outside the
// limits taken at its moved point and the mean kept on or below the locus: zero gains without
// pixels.
AwbGains AwbLowLightGains(const AwbTable& t, const AwbConditions& c, AwbBlockRecord* blocks);
// The zone gains, blended with the low-light gains when their zones counted under a tenth of the
// window's pixels.
AwbGains AwbLowLightEvaluate(const AwbTable& t, const AwbConditions& c, const AwbGains& zoneGains,
                             AwbBlockRecord* blocks, uint32_t weight);

// The gains of the flash zones with the weights of the last automatic weighting, the flash
// preset of the light code blended in (or alone) when they counted too few pixels.
AwbGains AwbFlashGains(const AwbTable& t, const AwbConditions& c, std::array<AwbZone, kAwbZones>& zones);
AwbGains AwbMixFlashAmbient(const AwbTable& t, const AwbConditions& c, const AwbGains& ambient,
                            const AwbGains& flash);

// The gains moved into the limits of the type (flag 1: of the flash); gains inside stay as they
// are, gains without a point become the type's preset.
AwbGains AwbClampGains(const AwbTable& t, const AwbConditions& c, const AwbGains& gains, int flag);

}  // namespace p02
