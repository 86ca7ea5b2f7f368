#include "qlP02DevelopSteps.h"

#include <cstring>
#include <new>

#include "develop/qlPlainRequest.h"
#include "firstline/qlFirstLineTables.h"
#include "module/qlDevelopTable.h"
#include "stages/qlcImgProc.h"
#include "qlP02Params.h"
#include "qlRawModStatus.h"

namespace p02 {

namespace {

// The module works on the line's built-in table of the EC138 codec, whatever the file carries.
constexpr uint16_t kTableId = 312;

// The module takes the file's settings as they are, keeps the chroma median on the reduced
// path of thumbnails and scaled develops, takes no detail on any path, and develops colour
// effects 4 and 5 with the white balance it is given.
constexpr qlPlainRequestRules kRequestRules = {1, 1, true, false};

}  // namespace

int32_t qlMakeDevelopTable(qlcRawInfo& raw)
{
    return qlBuildFirstLineTable(kTableId, raw.context.developTable);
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
    return qlPlainSetDevelopRequest(kRequestRules, raw, mode, block, request, out);
}

const qlDevelopSteps kDevelopSteps = {
    &qlPrepareDevelopTables,
    &qlTakeCallerParams,
    &qlSetDevelopRequest,
    &qlGiveCallerResult,
};

}  // namespace p02
