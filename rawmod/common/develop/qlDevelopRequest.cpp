/*
 * Turns the caller's request and parameter block into the settings the develop works with. The
 * set-up runs the steps in a fixed order: values from the file when none were given, the
 * white-balance clearing, the request derived from the mode, then effect and exposure. The file
 * step leaves kind 2, which the mode step resolves; the effect step comes last and may replace the
 * sharpness and white balance set before it.
 */
#include "develop/qlDevelopRequest.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "qlRawModStatus.h"
#include "info/qlDevelopInfo.h"

namespace {

constexpr int32_t kFullScale = 4096;

// Camera-settings words that give the body's defaults.
constexpr int kSettingLuminance = 13;
constexpr int kSettingColour = 14;
constexpr int kSettingSharpness = 15;
constexpr int kSettingEffect = 40;
constexpr int kShotWhiteBalance = 7;

// The values of a camera setting of -1, 0 or 1; -1000 for any other setting. (The body is
// packed, so its fields are assigned, never written through pointers.)
constexpr int32_t kBadSetting = -1000;

// The marker -1000 must stay outside the value tables, or a valid setting would be refused.
int32_t mapTriState(int16_t setting, const int32_t (&values)[3])
{
    return setting < -1 || setting > 1 ? kBadSetting : values[setting + 1];
}

void reducedPath(qlcDevelopParams& p)
{
    p.detail = 0;
    p.chromaMedian = 0;
    p.noiseReduction = 0;
}

}  // namespace

// An all-zero rectangle fails qlRequestHasRectangle, which is how the geometry comes to take the
// whole area.
void qlWholeAreaRequest(qlcDevelopRequest& r, int16_t kind)
{
    r.kind = kind;
    r.left = r.right = r.top = r.bottom = 0;
    r.scale = kFullScale;
}

// Equal edges count as no rectangle, and so does a left of -1 with a right of 100, since -1
// becomes 4294967295.
bool qlRequestHasRectangle(const qlcDevelopRequest& r)
{
    return uint32_t(r.left) < uint32_t(r.right) && uint32_t(r.top) < uint32_t(r.bottom);
}

int32_t qlFillBodyFromFile(qlcDevelopParams& p, qlcDevelopRequest& request, const qlDevelopInfo& info)
{
    p.skip = 0;
    p.detail = 0;
    p.wbSetting = info.shot[kShotWhiteBalance];
    p.luminance = int16_t(info.cameraSettings[kSettingLuminance]);
    p.effect = info.cameraSettings[kSettingEffect];
    const int32_t sharpness = mapTriState(int16_t(info.cameraSettings[kSettingSharpness]), {2, 7, 9});
    if (sharpness == kBadSetting)
        return QL_RAW_BAD_SETTING;
    p.sharpness = sharpness;
    const int32_t colour = mapTriState(int16_t(info.cameraSettings[kSettingColour]), {-2, 0, 2});
    if (colour == kBadSetting)
        return QL_RAW_BAD_SETTING;
    p.colour = colour;
    p.matrixOption = info.matrixOption;
    p.exposure = 0;
    p.noiseReduction = 0;
    p.chromaMedian = 1;
    p.detail = 1;
    request.kind = 2;
    return 0;
}

void qlClearUnGivenWhiteBalance(qlcDevelopParams& p)
{
    if (p.wbGiven != 1) {
        p.wbGiven = 0;
        std::memset(p.wbGains, 0, sizeof p.wbGains);
    }
}

// Modes 0, 1 and 3 replace the caller's rectangle and scale; mode 2 keeps both and picks only the
// kind, so a scale of 2048 gives kind 1. Other modes leave kind 2 standing.
void qlDeriveRequestFromMode(uint32_t mode, qlcDevelopParams& p, qlcDevelopRequest& r)
{
    if (r.kind != 2)
        return;
    switch (mode) {
    case 0:
        p.detail = 1;
        qlWholeAreaRequest(r, 0);
        break;
    case 1:
        reducedPath(p);
        qlWholeAreaRequest(r, 1);
        break;
    case 2:
        p.skip = 0;
        if (r.scale >= kFullScale) {
            r.kind = 0;
        } else {
            reducedPath(p);
            r.kind = 1;
        }
        break;
    case 3:
        p.skip = 0;
        reducedPath(p);
        qlWholeAreaRequest(r, 1);
        break;
    default:
        break;
    }
}

int32_t qlApplyEffectAndExposure(qlcDevelopParams& p)
{
    if (p.effect == 4 || p.effect == 5) {
        p.wbSetting = 0;
        p.wbGiven = 0;
    }
    if (p.effect < 0 || (p.effect > 6 && p.effect != 100))
        return QL_RAW_BAD_SETTING;
    // Codes 0 ... 5 override the sharpness set earlier; only 6 and 100 keep it.
    if (p.effect == 3)
        p.sharpness = 5;
    else if (p.effect <= 5)
        p.sharpness = 7;
    qlScaleExposure(p);
    return 0;
}

// Works in place and must run once per set-up: 10 becomes 32, and a second run would make it 102.
void qlScaleExposure(qlcDevelopParams& p)
{
    if (p.skip == 1) {
        p.exposure = 0;
    } else if (p.exposure != 0) {
        // Beyond what any stage accepts the value only has to stay a refusal, not overflow.
        const double scaled = p.exposure * 3.2 + (p.exposure > 0 ? 0.5 : -0.5);
        // Converting a double outside the int32_t range is undefined, so the clamp has to come
        // before the cast.
        p.exposure = int32_t(std::clamp(scaled, double(INT32_MIN), double(INT32_MAX)));
    }
}
