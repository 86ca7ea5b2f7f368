// The develop export: checks, set-up of the request and the parameter body, preparation, the
// lines, and what the RAW object keeps afterwards.
#include <cstring>
#include <new>

#include "develop/qlDevelopRequest.h"
#include "develop/qlDevelopThreads.h"
#include "develop/qlDevelopWorkers.h"
#include "module/qlRawModule.h"
#include "qlRawModStatus.h"

namespace {

constexpr int32_t kEighthScale = 512;
constexpr uint32_t kValuesOnly = 7;

bool isOutputKind(uint8_t kind)
{
    return kind == 4 || kind == 7 || kind == 0x87;
}

// The thumbnail is made of 3-byte pixels, which only 8-bit output gives.
bool modeDelivers(uint32_t mode, uint8_t kind)
{
    return !((mode == 1 || mode == 3) && kind == 7);
}

bool sameAsLastDevelop(const qlcRawInfo& raw, int32_t mode, const qlcDevelopRequest& r)
{
    qlcDevelopRequest last;
    std::memcpy(&last, raw.lastRequest, sizeof last);
    return raw.completed == 1 && mode == raw.lastMode && r.scale == last.scale && r.left == last.left &&
           r.right == last.right && r.top == last.top && r.bottom == last.bottom;
}

// The module's own steps where it has them, else the framework's.
const qlDevelopSteps& stepsOf(const qlcRawInfo& raw)
{
    static const qlDevelopSteps kFramework;
    const qlDevelopSteps* steps = raw.context.profile ? raw.context.profile->steps : nullptr;
    return steps ? *steps : kFramework;
}

int32_t developSteps(qlcRawInfo& raw, uint32_t mode, qlcDevelopRequest& request, uint8_t outputKind,
                     qlcDevelopParams* params, qllStream* out)
{
    const qlDevelopSteps& steps = stepsOf(raw);
    qlcDevelopParams block{};
    if (steps.takeParams)
        steps.takeParams(params, block);
    else if (params)
        std::memcpy(&block, params, QL_PARAMS_READ_BYTES);
    const int32_t set = steps.setRequest ? steps.setRequest(raw, int32_t(mode), &block, &request, out)
                                         : raw.SetDevelopRequest(int32_t(mode), &block, &request, out);
    if (const int32_t s = set) {
        raw.EndDevelop();
        return s;
    }
    // A cancel ends the develop like any other failure: the object must not keep pointers into
    // this call, and what the mode releases at its end is released.
    if (mode != kValuesOnly)
        if (const int32_t s = qllReportProgress(out, 3)) {
            raw.EndDevelop();
            return s;
        }
    const int32_t prepared = steps.prepare ? steps.prepare(raw) : raw.PrepareDevelop();
    if (params && steps.giveResult)
        steps.giveResult(block, *params);
    else if (params)
        std::memcpy(reinterpret_cast<uint8_t*>(params) + QL_WB_RESULT_OFFSET,
                    reinterpret_cast<uint8_t*>(&block) + QL_WB_RESULT_OFFSET, QL_WB_RESULT_BYTES);
    if (prepared || mode == kValuesOnly) {
        raw.EndDevelop();
        return prepared;
    }
    if (const int32_t s = qllReportProgress(out, 5)) {
        raw.EndDevelop();
        return s;
    }
    const int32_t s =
        steps.developLines ? steps.developLines(raw, outputKind, out) : raw.DevelopLines(outputKind, out);
    raw.EndDevelop();
    return s;
}

}  // namespace

int32_t qlcRawInfo::SetDevelopRequest(int32_t developMode, qlcDevelopParams* block, qlcDevelopRequest* developRequest,
                                      qllStream* out)
{
    mode = developMode;
    parameterBody = reinterpret_cast<uint8_t*>(block) + QL_PARAMS_BODY_OFFSET;
    request = developRequest;
    output = out;
    DropStaleCaches();
    if (block->valuesGiven != 1)
        if (const int32_t s = qlFillBodyFromFile(*block, *request, info))
            return s;
    qlClearUnGivenWhiteBalance(*block);
    qlDeriveRequestFromMode(uint32_t(mode), *block, *request);
    if (const int32_t s = qlApplyEffectAndExposure(*block))
        return s;
    completed = 0;
    return 0;
}

void qlcRawInfo::DropStaleCaches()
{
    if (cash->RG1G2B() && request->scale != kEighthScale && !sameAsLastDevelop(*this, mode, *request))
        cash->DropRG1G2B();
    if (cash->Eighth() && !cash->Eighth()->complete)
        cash->DropEighth();
}

int32_t qlcRawInfo::EndDevelop()
{
    if (completed == 1 && request && request->scale != kEighthScale) {
        lastMode = mode;
        std::memcpy(lastBody, parameterBody, sizeof lastBody);
        std::memcpy(lastRequest, request, sizeof lastRequest);
        completed = 0;
    }
    // The block and the request live in the develop call; the object keeps neither.
    output = nullptr;
    parameterBody = nullptr;
    request = nullptr;
    if (mode == 0 || mode == 1 || mode == 3) {
        cash->Release();
        prepared = 0;
    }
    return 0;
}

int32_t qlDevelopRawObject(qlcRawInfo* raw, uint32_t mode, qlcDevelopRequest request, uint8_t outputKind,
                           qlcDevelopParams* params, qllStream* out)
{
    if (!raw)
        return QL_RAW_BAD_SETTING;
    const qlDevelopSteps& steps = stepsOf(*raw);
    if (const int32_t s = steps.checkTable ? steps.checkTable(*raw) : qlCheckDevelopTable(raw->context, raw->info))
        return s;
    if (!isOutputKind(outputKind) || !modeDelivers(mode, outputKind))
        return QL_RAW_BAD_SETTING;
    if (!out && mode != kValuesOnly)
        return QL_RAW_MISSING;
    try {
        // The passes over the whole plane before the bands may use the develop's threads.
        const qlDevelopWorkersScope workers(qlDevelopThreadCount(raw->developThreads));
        return developSteps(*raw, mode, request, outputKind, params, out);
    } catch (const std::bad_alloc&) {
        // Nothing of a develop may leave through a C export; the object drops what it held.
        raw->completed = 0;
        raw->EndDevelop();
        return QL_RAW_NO_MEMORY;
    }
}
