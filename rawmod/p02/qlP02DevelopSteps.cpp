#include "qlP02DevelopSteps.h"

#include <cstring>
#include <new>

#include "develop/qlDevelopRequest.h"
#include "module/qlDevelopTable.h"
#include "stages/qlcImgProc.h"
#include "qlEC140Profile.h"
#include "qlP02Params.h"
#include "qlRawModStatus.h"

namespace p02 {

namespace {

// The module works on the reference module's built-in table of this codec, whatever the file
// carries.
constexpr uint32_t kTableCodec = 0x1380000;

// The settings record's words that give the body's defaults: luminance, colour, sharpness and
// the colour effect; the shot record's white balance at capture.
constexpr int kSettingLuminance = 13;
constexpr int kSettingColour = 14;
constexpr int kSettingSharpness = 15;
constexpr int kSettingEffect = 40;
constexpr int kShotWhiteBalance = 7;

// The values as the file holds them: unlike the framework, nothing is mapped or validated here.
void fillBodyFromFile(qlcDevelopParams& p, qlcDevelopRequest& request, const qlDevelopInfo& info)
{
    p.skip = 0;
    p.wbSetting = info.shot[kShotWhiteBalance];
    p.luminance = int16_t(info.cameraSettings[kSettingLuminance]);
    p.effect = info.cameraSettings[kSettingEffect];
    p.sharpness = int16_t(info.cameraSettings[kSettingSharpness]);
    p.colour = int16_t(info.cameraSettings[kSettingColour]);
    p.matrixOption = 0;
    p.exposure = 0;
    p.noiseReduction = 0;
    p.chromaMedian = 1;
    p.detail = 1;
    request.kind = 2;
}

void reducedPath(qlcDevelopParams& p, int16_t chromaMedian)
{
    p.detail = 0;
    p.chromaMedian = chromaMedian;
    p.noiseReduction = 0;
}

// The module keeps the chroma median on the reduced path of thumbnails and scaled develops, and
// takes no detail on any path.
void deriveRequestFromMode(int32_t mode, qlcDevelopParams& p, qlcDevelopRequest& r)
{
    if (r.kind != 2)
        return;
    switch (mode) {
    case 0:
        p.detail = 0;
        qlWholeAreaRequest(r, 0);
        break;
    case 1:
        reducedPath(p, 1);
        qlWholeAreaRequest(r, 1);
        break;
    case 2:
        p.skip = 0;
        if (r.scale >= qlcImgProc::kFullScale) {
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

int32_t qlMakeDevelopTable(qlcRawInfo& raw)
{
    return qlBuildReferenceTable(kEC140Profile, qlTableIdOfCodec(kEC140Profile, kTableCodec), raw.context.developTable);
}

int32_t qlPrepareDevelopTables(qlcRawInfo& raw)
{
    qlMakeDevelopTable(raw);
    if (!raw.moduleState) {
        raw.moduleState.reset(new (std::nothrow) qlP02State);
        if (!raw.moduleState)
            return QL_RAW_NO_MEMORY;
    }
    auto& state = static_cast<qlP02State&>(*raw.moduleState);
    const size_t at = offsetof(qlVKFdevelopInfo, developTable);
    std::memset(state.imageProcParams, 0, sizeof state.imageProcParams);
    if (raw.record.size() >= at + sizeof state.imageProcParams)
        std::memcpy(state.imageProcParams, raw.record.data() + at, sizeof state.imageProcParams);
    return 0;
}

int32_t qlSetDevelopRequest(qlcRawInfo& raw, int32_t mode, qlcDevelopParams* block, qlcDevelopRequest* request,
                            qllStream* out)
{
    raw.mode = mode;
    raw.parameterBody = reinterpret_cast<uint8_t*>(block) + QL_PARAMS_BODY_OFFSET;
    raw.request = request;
    raw.output = out;
    raw.DropStaleCaches();
    if (block->valuesGiven != 1)
        fillBodyFromFile(*block, *request, raw.info);
    qlClearUnGivenWhiteBalance(*block);
    deriveRequestFromMode(mode, *block, *request);
    qlScaleExposure(*block);
    raw.completed = 0;
    return 0;
}

const qlDevelopSteps kDevelopSteps = {
    &qlPrepareDevelopTables,
    &qlTakeCallerParams,
    &qlSetDevelopRequest,
    &qlGiveCallerResult,
};

}  // namespace p02
