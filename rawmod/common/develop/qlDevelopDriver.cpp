// The develop export: checks, set-up of the request and the parameter body, preparation, and
// what the RAW object keeps afterwards.
#include <cstring>

#include "develop/qlDevelopRequest.h"
#include "module/qlRawModule.h"
#include "qlRawModStatus.h"

namespace {

constexpr int32_t kEighthScale = 512;

bool isOutputKind(uint8_t kind)
{
    return kind == 4 || kind == 7 || kind == 0x87;
}

struct DevelopState {
    qlcRawInfo& raw;
    qlcDevelopParams block{};
    qlcDevelopRequest request{};
    qlcDevelopRequest asPassed{};
};

bool sameAsLastDevelop(const qlcRawInfo& raw, uint32_t mode, const qlcDevelopRequest& r)
{
    qlcDevelopRequest last;
    std::memcpy(&last, raw.lastRequest, sizeof last);
    return raw.completed == 1 && int32_t(mode) == raw.lastMode && r.scale == last.scale && r.left == last.left &&
           r.right == last.right && r.top == last.top && r.bottom == last.bottom;
}

int32_t setDevelopRequest(DevelopState& d, uint32_t mode, qllStream* out)
{
    qlcRawInfo& raw = d.raw;
    raw.mode = int32_t(mode);
    raw.parameterBody = reinterpret_cast<uint8_t*>(&d.block) + QL_PARAMS_BODY_OFFSET;
    raw.request = &d.request;
    raw.output = out;
    qlcCash& cash = *raw.cash;
    if (cash.RG1G2B() && d.request.scale != kEighthScale && !sameAsLastDevelop(raw, mode, d.request))
        cash.DropRG1G2B();
    if (cash.Eighth() && !cash.Eighth()->complete)
        cash.DropEighth();
    if (d.block.valuesGiven != 1)
        if (const int32_t s = qlFillBodyFromFile(d.block, d.request, raw.info))
            return s;
    qlClearUnGivenWhiteBalance(d.block);
    qlDeriveRequestFromMode(mode, d.block, d.request);
    if (const int32_t s = qlApplyEffectAndExposure(d.block))
        return s;
    raw.completed = 0;
    return 0;
}

// No white-balance library is bound to the framework yet, so preparing refuses rather than
// develop lines without the values the colour stages need.
int32_t prepareDevelop(DevelopState&)
{
    return QL_RAW_UNSUPPORTED;
}

// The develop's block and request live on the driver's stack; the object must not keep them.
void forgetDevelop(qlcRawInfo& raw)
{
    raw.output = nullptr;
    raw.parameterBody = nullptr;
    raw.request = nullptr;
}

void endDevelop(DevelopState& d)
{
    qlcRawInfo& raw = d.raw;
    if (raw.completed == 1 && d.request.scale != kEighthScale) {
        raw.lastMode = raw.mode;
        std::memcpy(raw.lastBody, reinterpret_cast<uint8_t*>(&d.block) + QL_PARAMS_BODY_OFFSET, sizeof raw.lastBody);
        std::memcpy(raw.lastRequest, &d.request, sizeof raw.lastRequest);
        raw.completed = 0;
    }
    forgetDevelop(raw);
    if (raw.mode == 0 || raw.mode == 1 || raw.mode == 3) {
        raw.cash->Release();
        raw.prepared = 0;
    }
}

}  // namespace

int32_t qlDevelopRawObject(qlcRawInfo* raw, uint32_t mode, qlcDevelopRequest request, uint8_t outputKind,
                           qlcDevelopParams* params, qllStream* out)
{
    if (!raw)
        return QL_RAW_BAD_SETTING;
    if (const int32_t s = qlCheckDevelopTable(raw->context, raw->info))
        return s;
    if (!isOutputKind(outputKind))
        return QL_RAW_BAD_SETTING;
    if (!out && mode != 7)
        return QL_RAW_MISSING;
    DevelopState d{*raw};
    if (params)
        std::memcpy(&d.block, params, QL_PARAMS_READ_BYTES);
    d.request = request;
    if (const int32_t s = setDevelopRequest(d, mode, out)) {
        endDevelop(d);
        return s;
    }
    // A cancel here keeps the caches, the prepared flag and the record of the last develop.
    if (mode != 7)
        if (const int32_t s = qllReportProgress(out, 3)) {
            forgetDevelop(*raw);
            return s;
        }
    const int32_t prepared = prepareDevelop(d);
    if (params)
        std::memcpy(reinterpret_cast<uint8_t*>(params) + QL_WB_RESULT_OFFSET,
                    reinterpret_cast<uint8_t*>(&d.block) + QL_WB_RESULT_OFFSET, QL_WB_RESULT_BYTES);
    endDevelop(d);
    return prepared;
}
