#include "qlEC223Driver.h"

#include <atomic>
#include <cstring>
#include <new>
#include <thread>

#include "memory/qlHandleMemory.h"
#include "qlEC223AdjustmentPass.h"
#include "qlEC223Settings.h"
#include "qlEC223WhiteBalance.h"
#include "qlEC223Records.h"
#include "qlRawModStatus.h"
#include "streams/qlStreams.h"

namespace ec223 {

namespace {

constexpr int32_t kHalfRows = 1500;

// One two-task develop at a time in the process: the lower half's progress callback has only
// its stream's context, so the upper half's failure reaches it through this word.
std::mutex gTwoTaskDevelop;
std::atomic<int32_t> gDevelopAbortCode{0};

bool sameRect(const qlDevT_Dimension& a, const qlDevT_Dimension& b)
{
    return a.left == b.left && a.right == b.right && a.top == b.top && a.bottom == b.bottom && a.scale == b.scale;
}

}  // namespace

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
    std::memcpy(&c.userParams, params + QL_EC223_USER_OFFSET, sizeof c.userParams);
    c.request = region;
    raw.output = out;
    qlCheckCaches(raw);
    // A setting the map refuses leaves the block as far as it got; the develop goes on with it.
    qlMapDevelopSettings(c.params, qlInfoOf(raw), kind, &c.userParams);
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
    std::lock_guard<std::mutex> inside(*c.developRegion);
    return raw.cash->GetPlaneStream(raw.output, status);
}

int32_t qlCalcWhiteBalance(qlcRawInfo& raw)
{
    qlEC223Context& c = *qlContextOf(raw);
    qlWbResult& r = c.userParams.wbResult;
    if (r.wbDone != 0)
        return 0;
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
    if (const int32_t s = qlCalcWhiteBalance(raw))
        return s;
    c.paramSource = qlParamSourceOf(info);
    if (const int32_t s = qlBuildBaseDevelopParams(c.userParams, c.paramSource, info, c.developParams))
        return s;
    return qlComputeDevelopParams(info.wbData, c.userParams, c.paramSource, info, c.developKind, c.request.scale,
                                  c.developParams, c.developParams2);
}

void qlDevelopAbortProgress(void*, uint16_t, qllStatus* status)
{
    *status = gDevelopAbortCode.load();
}

int32_t qlDevelopTwoTasks(qlcRawInfo& raw, uint8_t outputKind, qllStream* out, const qlEC223Develops& develops)
{
    std::lock_guard<std::mutex> oneAtATime(gTwoTaskDevelop);
    gDevelopAbortCode = 0;
    const uint32_t rowBytes = uint32_t(kFrameWidth) * (outputKind == 7 ? 6 : 3);
    qlMemStreamOwner lower(qlCreateStepMemStream(
        rowBytes * kHalfRows, QLL_PROGRESS_EVERY_STEP, &qlDevelopAbortProgress, "lower half"));
    if (!lower)
        return QL_RAW_NO_MEMORY;
    qllStatus st = 0;
    lower->open(lower->context, QLL_OPEN_WRITE, &st);
    if (st)
        return st;
    qlDevelopBand lowerBand = {outputKind, 0, kFrameWidth - 1, kHalfRows, kFrameHeight - 1, lower.get()};
    int32_t lowerResult = 0;
    std::thread second;
    try {
        second = std::thread([&] { lowerResult = develops.lines(raw, lowerBand); });
    } catch (const std::system_error&) {
        return QL_RAW_CORRUPT;
    }
    qlDevelopBand upperBand = {outputKind, 0, kFrameWidth - 1, 0, kHalfRows - 1, out};
    const int32_t upperResult = develops.lines(raw, upperBand);
    if (upperResult)
        gDevelopAbortCode = upperResult;
    // The lower half ends at its next progress report after a failure above; it is waited for,
    // never stopped from outside.
    second.join();
    if (upperResult)
        return upperResult;
    if (lowerResult)
        return lowerResult;
    qlCloseStream(lower.get());
    qlMemBlock<uint8_t> row(static_cast<uint8_t*>(qlAllocMem(rowBytes)));
    if (!row)
        return QL_RAW_NO_MEMORY;
    lower->open(lower->context, QLL_OPEN_READ, &st);
    if (!st)
        lower->seek(lower->context, QLL_SEEK_START, 0, &st);
    for (int32_t y = 0; y < kHalfRows && !st; ++y) {
        uint32_t length = rowBytes;
        lower->read(lower->context, row.get(), &length, &st);
        if (!st)
            out->write(out->context, row.get(), &length, &st);
    }
    if (st)
        return st;
    const int32_t closed = qlCloseStream(lower.get());
    qlEC223Context& c = *qlContextOf(raw);
    c.request.outWidth = kFrameWidth;
    c.request.outHeight = kFrameHeight;
    return closed;
}

int32_t qlDispatchDevelop(qlcRawInfo& raw, uint32_t taskCount, uint8_t outputKind, qllStream* out,
                          const qlEC223Develops& develops)
{
    qlEC223Context& c = *qlContextOf(raw);
    qllStatus st = 0;
    out->open(out->context, QLL_OPEN_WRITE, &st);
    if (st)
        return st;
    const qlDevT_Dimension& r = c.request;
    int32_t result = QL_RAW_CORRUPT;
    if (c.developKind == 0 || (c.developKind == 2 && r.scale == 4096)) {
        const bool wholeFrame = r.left == 0 && r.top == 0 &&
                                ((r.right == kFrameWidth - 1 && r.bottom == kFrameHeight - 1) ||
                                 (r.right == 0 && r.bottom == 0));
        if (taskCount > 1 && wholeFrame) {
            result = qlDevelopTwoTasks(raw, outputKind, out, develops);
        } else {
            qlDevelopBand band = {outputKind, r.left, r.right, r.top, r.bottom, out};
            result = develops.lines(raw, band);
            if (result == 0) {
                c.request.outWidth = band.outWidth;
                c.request.outHeight = band.outHeight;
            }
        }
    } else if (c.developKind == 2 && r.scale == 512) {
        result = develops.reduced512(raw, outputKind, out);
    } else if (c.developKind == 2 && r.scale > 512 && r.scale < 4096) {
        result = develops.reducedScaled(raw, outputKind, out);
    }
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
    if (c.developKind == 0 || c.developKind == 1 || c.developKind == 3)
        raw.cash->Release();
    raw.output = nullptr;
    c.developRegion.reset();
    return 0;
}

}  // namespace ec223
