/*
 * Carries one develop from request to end over the qlEC223Context kept in the RAW object.
 * qlSetDevelopRequest comes first: it creates the context, which the later steps dereference
 * without a check, and the mutex the plane is fetched under. qlPrepareDevelop then turns settings
 * and tuning records into develop parameters, qlDispatchDevelop picks a develop by kind and scale,
 * and qlEndDevelop records the finished request for later cache checks and takes the mutex down.
 */
#include "qlEC223Driver.h"

#include <cstring>
#include <new>

#include "memory/qlHandleMemory.h"
#include "qlEC223AdjustmentPass.h"
#include "qlEC223Settings.h"
#include "qlEC223WhiteBalance.h"
#include "qlEC223Records.h"
#include "qlRawModStatus.h"
#include "streams/qlStreams.h"

namespace ec223 {

namespace {

// Leaves outWidth and outHeight out of the comparison, because qlDispatchDevelop writes those into
// the stored request after a band develop.
bool sameRect(const qlDevT_Dimension& a, const qlDevT_Dimension& b)
{
    return a.left == b.left && a.right == b.right && a.top == b.top && a.bottom == b.bottom && a.scale == b.scale;
}

}  // namespace

// Creates the context on first use. A failed allocation gives null instead of an exception, and
// the next call tries again.
qlEC223Context* qlContextOf(qlcRawInfo& raw)
{
    if (!raw.moduleState)
        raw.moduleState.reset(new (std::nothrow) qlEC223Context());
    return static_cast<qlEC223Context*>(raw.moduleState.get());
}

void qlCheckCaches(qlcRawInfo& raw)
{
    qlEC223Context& c = *qlContextOf(raw);
    qlcCash& cash = *raw.cash;
    if (cash.RG1G2B() && c.request.scale != 512) {
        const bool repeats = sameRect(c.request, c.cachedRequest) && c.developKind == c.cachedKind &&
                             c.developCompleted != 0;
        if (!repeats)
            cash.DropRG1G2B();
    }
    if (cash.Eighth() && cash.Eighth()->complete == 0)
        cash.DropEighth();
}

int32_t qlSetDevelopRequest(qlcRawInfo& raw, int32_t kind, const uint8_t* params, const qlDevT_Dimension& region,
                            qllStream* out)
{
    qlEC223Context* context = qlContextOf(raw);
    if (!context)
        return QL_RAW_NO_MEMORY;
    qlEC223Context& c = *context;
    c.developKind = kind;
    std::memcpy(c.params, params, QL_EC223_PARAMS_BYTES);
    // The user's block is a slice of the bytes just stored; the mapping below works on this copy,
    // so the copy has to come first.
    std::memcpy(&c.userParams, params + QL_EC223_USER_OFFSET, sizeof c.userParams);
    c.request = region;
    raw.output = out;
    // Runs after the new kind and region are stored, which it compares with the cached ones, and
    // before developCompleted is cleared below, since it reads that flag.
    qlCheckCaches(raw);
    // A setting the map refuses leaves the block as far as it got; the develop goes on with it.
    qlMapDevelopSettings(c.params, qlInfoOf(raw), kind, &c.userParams);
    // Kind 2 counts as full size at scale 4096 or 0 and as reduced at other scales, so 2048 sets
    // reducedDevelop. A kind outside 0 to 3 leaves both flags as the previous request set them.
    if (kind == 0 || (kind == 2 && (region.scale == 4096 || region.scale == 0))) {
        c.fullSizeDevelop = 1;
        c.reducedDevelop = 0;
    } else if (kind == 1 || kind == 3 || kind == 2) {
        c.fullSizeDevelop = 0;
        c.reducedDevelop = 1;
    }
    c.developCompleted = 0;
    if (!c.developRegion)
        c.developRegion.reset(new (std::nothrow) std::mutex);
    return c.developRegion ? 0 : QL_RAW_CORRUPT;
}

qllStream* qlGetPlaneStream(qlcRawInfo& raw, int32_t* status)
{
    qlEC223Context& c = *qlContextOf(raw);
    if (!c.developRegion) {
        *status = QL_RAW_CORRUPT;
        return nullptr;
    }
    // The lock covers only the fetching of the plane; it is released before the caller reads from
    // the returned stream.
    std::lock_guard<std::mutex> inside(*c.developRegion);
    return raw.cash->GetPlaneStream(raw.output, status);
}

int32_t qlCalcWhiteBalance(qlcRawInfo& raw)
{
    qlEC223Context& c = *qlContextOf(raw);
    qlWbResult& r = c.userParams.wbResult;
    if (r.wbDone != 0)
        return 0;
    // The defaults go in first, so a plane that cannot be had leaves them behind and not the
    // values that came with the request.
    r = kDefaultWbResult;
    const qlVK2developInfo& info = qlInfoOf(raw);
    if (c.userParams.wbMode == -1) {
        int32_t status = 0;
        qllStream* plane = qlGetPlaneStream(raw, &status);
        if (!plane)
            return status;
        return qlWbFromClickPoint(plane, c.userParams.wbClickPoint, info.sensorLayout, info.wbData, &r);
    }
    return qlWbFromPreset(c.userParams, info.wbData, &r);
}

int32_t qlPrepareDevelop(qlcRawInfo& raw)
{
    qlEC223Context& c = *qlContextOf(raw);
    qlVK2developInfo& info = qlInfoOf(raw);
    // White balance runs first because its result lies in userParams, which both parameter passes
    // below take.
    if (const int32_t s = qlCalcWhiteBalance(raw))
        return s;
    c.paramSource = qlParamSourceOf(info);
    if (const int32_t s = qlBuildBaseDevelopParams(c.userParams, c.paramSource, info, c.developParams))
        return s;
    return qlComputeDevelopParams(info.wbData, c.userParams, c.paramSource, info, c.developKind, c.request.scale,
                                  c.developParams, c.developParams2);
}

int32_t qlDispatchDevelop(qlcRawInfo& raw, uint8_t outputKind, qllStream* out, const qlEC223Develops& develops)
{
    qlEC223Context& c = *qlContextOf(raw);
    qllStatus st = 0;
    // An open that fails returns at once, with neither a progress call nor a close.
    out->open(out->context, QLL_OPEN_WRITE, &st);
    if (st)
        return st;
    const qlDevT_Dimension& r = c.request;
    // Remains the answer when no branch matches, such as kind 2 at scale 256; the stream is still
    // closed then.
    int32_t result = QL_RAW_CORRUPT;
    if (c.developKind == 0 || (c.developKind == 2 && r.scale == 4096)) {
        // The lines spread over the develop's threads in bands of their own, whatever the frame.
        qlDevelopBand band = {outputKind, r.left, r.right, r.top, r.bottom, out};
        result = develops.lines(raw, band);
        if (result == 0) {
            c.request.outWidth = band.outWidth;
            c.request.outHeight = band.outHeight;
        }
    } else if (c.developKind == 2 && r.scale == 512) {
        result = develops.reduced512(raw, outputKind, out);
    } else if (c.developKind == 2 && r.scale > 512 && r.scale < 4096) {
        result = develops.reducedScaled(raw, outputKind, out);
    }
    // Done is reported after a failed develop too, and a nonzero answer replaces the develop's own
    // result.
    if (out->progressMode != QLL_PROGRESS_NONE && out->progress) {
        qllStatus answer = 0;
        out->progress(out->context, QLL_PROGRESS_DONE, &answer);
        if (answer) {
            qlCloseStream(out);
            return answer;
        }
    }
    qlCloseStream(out);
    return result;
}

int32_t qlEndDevelop(qlcRawInfo& raw)
{
    qlEC223Context& c = *qlContextOf(raw);
    if (c.developCompleted == 1 && c.request.scale != 512) {
        c.cachedKind = c.developKind;
        c.cachedUserParams = c.userParams;
        c.cachedRequest = c.request;
        c.developCompleted = 0;
    }
    // Kind 2 keeps the cash, so a following develop can find its planes there.
    if (c.developKind == 0 || c.developKind == 1 || c.developKind == 3)
        raw.cash->Release();
    raw.output = nullptr;
    // No thread may still be inside qlGetPlaneStream here, as a held mutex must not be destroyed.
    // Until the next request that method answers QL_RAW_CORRUPT.
    c.developRegion.reset();
    return 0;
}

}  // namespace ec223
