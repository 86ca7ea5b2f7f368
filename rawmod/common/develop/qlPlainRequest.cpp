/*
 * Prepares the RAW object, the parameter block and the request for one develop. The body is filled
 * from the file unless the caller gave the values; then the mode selects the request kind and the
 * switches, and last the colour effect and the exposure are dealt with. The order matters, as the
 * later steps read what the earlier ones wrote.
 */
#include "develop/qlPlainRequest.h"

#include "develop/qlDevelopRequest.h"
#include "stages/qlcImgProc.h"

namespace {

// The shot record's white balance at capture; the settings record's three custom settings and
// its colour effect.
constexpr int kShotWhiteBalance = 7;
constexpr int kSettingFirst = 13, kSettingSecond = 14, kSettingThird = 15;
constexpr int kSettingEffect = 40;

// The values as the file holds them: nothing is mapped or checked.
void fillBodyFromFile(const qlPlainRequestRules& rules, qlcDevelopParams& p, qlcDevelopRequest& request,
                      const qlDevelopInfo& info)
{
    p.skip = 0;
    p.wbSetting = info.shot[kShotWhiteBalance];
    p.luminance = int16_t(info.cameraSettings[kSettingFirst]);
    p.effect = info.cameraSettings[kSettingEffect];
    p.colour = int16_t(info.cameraSettings[kSettingSecond]);
    p.sharpness = int16_t(info.cameraSettings[kSettingThird]);
    p.matrixOption = 0;
    p.exposure = 0;
    p.noiseReduction = 0;
    p.chromaMedian = 1;
    p.detail = rules.detailFromFile;
    // Kind 2 lets deriveRequestFromMode act, so file values always go through the mode's rules.
    request.kind = 2;
}

// Thumbnails and scaled develops go the reduced path without detail or noise reduction.
void reducedPath(qlcDevelopParams& p, int16_t chromaMedian)
{
    p.detail = 0;
    p.chromaMedian = chromaMedian;
    p.noiseReduction = 0;
}

void deriveRequestFromMode(const qlPlainRequestRules& rules, int32_t mode, qlcDevelopParams& p,
                           qlcDevelopRequest& r)
{
    // Any other kind is the caller's own choice and stays, together with the switches of the body.
    if (r.kind != 2)
        return;
    switch (mode) {
    case 0:
        p.detail = 0;
        qlWholeAreaRequest(r, 0);
        break;
    case 1:
        reducedPath(p, rules.thumbnailMedian);
        qlWholeAreaRequest(r, 1);
        break;
    case 2:
        p.skip = 0;
        // At full scale or above the request becomes kind 0 and keeps noise reduction as it is;
        // below it becomes kind 1 on the reduced path.
        if (r.scale >= qlcImgProc::kFullScale) {
            if (rules.scaledFullSizeDropsDetail)
                p.detail = 0;
            r.kind = 0;
        } else {
            reducedPath(p, 1);
            r.kind = 1;
        }
        break;
    case 3:
        p.skip = 0;
        reducedPath(p, 0);
        qlWholeAreaRequest(r, 1);
        break;
    default:
        break;
    }
}

}  // namespace

int32_t qlPlainSetDevelopRequest(const qlPlainRequestRules& rules, qlcRawInfo& raw, int32_t mode,
                                 qlcDevelopParams* block, qlcDevelopRequest* request, qllStream* out)
{
    raw.mode = mode;
    raw.parameterBody = reinterpret_cast<uint8_t*>(block) + QL_PARAMS_BODY_OFFSET;
    raw.request = request;
    raw.output = out;
    raw.DropStaleCaches();
    // With valuesGiven at 1 the body and the request kind stay as the caller set them, up to the
    // steps below.
    if (block->valuesGiven != 1)
        fillBodyFromFile(rules, *block, *request, raw.info);
    qlClearUnGivenWhiteBalance(*block);
    deriveRequestFromMode(rules, mode, *block, *request);
    // Tested after the body is filled, so an effect from the file counts too. Clearing wbGiven
    // makes a module with a white-balance library evaluate the gains again, even where the caller
    // gave some.
    if (rules.effectsDropWhiteBalance && (block->effect == 4 || block->effect == 5)) {
        block->wbSetting = 0;
        block->wbGiven = 0;
    }
    qlScaleExposure(*block);
    raw.completed = 0;
    return 0;
}
