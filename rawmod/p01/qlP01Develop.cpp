// The develop entry of the module: the replay of a repeated request from its tone-curve cache,
// the checks of mode, output kind and streams, the repairs of the parameter block, the work plane
// made from the decoded sensor plane (black level out, margins mirrored), the tone-curve stream in
// front of the client's, and the dispatch to the full-size path, the reduced path (at one sixth or
// at the request's scale), the thumbnail or the white balance alone.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "AwbDevelop.h"
#include "develop/qlDevelopThreads.h"
#include "develop/qlDevelopWorkers.h"
#include "memory/qlHandleMemory.h"
#include "qlP01BlackLevel.h"
#include "qlP01DevelopFull.h"
#include "qlP01DevelopReduced.h"
#include "qlP01DevelopState.h"
#include "qlP01LineArithmetic.h"
#include "qlP01Margins.h"
#include "qlP01Module.h"
#include "qlP01PlaneStream.h"
#include "qlP01ReducedPlanes.h"
#include "qlP01Status.h"
#include "qlP01Thumbnail.h"
#include "qlP01WbStep.h"
#include "qlToneCurveStream.h"
#include "streams/qlStreams.h"

namespace p01 {

namespace {

constexpr int16_t kAsShot = -10;
constexpr int32_t kFullScale = 4096;
constexpr int32_t kClickCentre = 10;  // the click window is 20 samples wide around the click

template <class T>
T get(const uint8_t* block, size_t offset)
{
    T v;
    std::memcpy(&v, block + offset, sizeof v);
    return v;
}

template <class T>
void put(uint8_t* block, size_t offset, T v)
{
    std::memcpy(block + offset, &v, sizeof v);
}

bool anyToneCurve(const uint8_t* block)
{
    for (int k = 0; k < 4; ++k)
        if (get<uint16_t>(block, kToneSectionOffset + size_t(k) * kToneCurveBytes) != 0)
            return true;
    return false;
}

// The develops made from the reduced planes: they write 8-bit RGB rows only, so a 16-bit develop
// below full size is refused before any work rather than answered with rows a client would read
// as 16-bit samples.
bool reducedMode(uint32_t mode)
{
    const uint32_t size = mode & 0xF00;
    return mode == 2 || mode == 1 || size == 0x100 || size == 0x200;
}

// The repairs of a block the develop works with. The click position is moved to the window's
// corner for the sampling only: the caller's block gets its own position back, so that repeated
// develops sample the same window and a repeated request is recognised.
class BlockRepair {
public:
    BlockRepair(uint8_t* block, uint8_t outputKind) : m_block(block)
    {
        if (get<int16_t>(block, 2) != 1) {
            put<int32_t>(block, 0, 0);
            put<int16_t>(block, kWbModeOffset, kAsShot);
            put<int16_t>(block, 6, 0);
            for (size_t at : {size_t(8), size_t(10), size_t(12)})
                put<int16_t>(block, at, kAsShot);
        }
        if (outputKind == 4)
            put<int16_t>(block, 6, 0);
        if (get<int16_t>(block, kWbDataOffset) != 1)
            std::memset(block + kWbDataOffset, 0, kWbDataBytes);
        const int16_t mode = get<int16_t>(block, kWbModeOffset);
        if (mode == kWbModeClick) {
            m_clickX = get<int32_t>(block, kWbClickX);
            m_clickY = get<int32_t>(block, kWbClickY);
            put<int32_t>(block, kWbClickX, m_clickX - kClickCentre);
            put<int32_t>(block, kWbClickY, m_clickY - kClickCentre);
            m_click = true;
        } else if (mode != kWbModeCustom) {
            put<int16_t>(block, kWbDataOffset, 0);
        }
    }
    ~BlockRepair() { RestoreClick(); }
    void RestoreClick()
    {
        if (!m_click)
            return;
        put<int32_t>(m_block, kWbClickX, m_clickX);
        put<int32_t>(m_block, kWbClickY, m_clickY);
        m_click = false;
    }

private:
    uint8_t* m_block;
    bool m_click = false;
    int32_t m_clickX = 0, m_clickY = 0;
};

int32_t replay(qlcToneCurveCash* cache, const uint8_t* block, qllStream* out)
{
    int32_t status = 0;
    qllStream* tone = qlCreateToneCurveStream(kToneItemId, block + kParamsBodyOffset, 8, 8, out, cache, nullptr,
                                              &status);
    if (!tone)
        return status;
    status = qlReplayToneCurveCache(qlToneContextOf(tone));
    VkfPlay_FreeToneWrapper(tone);
    return status;
}

qllStream* reducedCacheFor(const qlAwbGeometry& g)
{
    return qlCreateMemStream(uint32_t(g.sensorWidth) * g.sensorHeight * 8, QLL_PROGRESS_NONE, nullptr);
}

// The thumbnail: the one-sixth develop into a buffer of its output area, scaled to 160 x 120 and
// written to the output. The reports of 70 and 100 cannot stop it.
int32_t developThumbnail(VkfPlay_DevelopState* st, uint8_t* body, const qlAwbGeometry& reduced,
                         const qlAwbGeometry& full, const qlP01DevelopInfo* info, uint8_t kind, qllStream* target,
                         const qllStream* client)
{
    const uint16_t ow = reduced.outputWidth, oh = reduced.outputHeight;
    st->thumbnailSource = qlCreateMemStream(uint32_t(ow) * oh * 3, QLL_PROGRESS_NONE, nullptr);
    if (!st->thumbnailSource)
        return P01_WORK_MEMORY;
    if (const int32_t s = VkfPlay_ReportProgress(&st->progress))
        return s;
    if (const int32_t s = VkfPlay_DevelopReduced(st->reducedCache, st->workPlane, body, reduced, full, info, kind,
                                                 st->thumbnailSource))
        return s;
    if (const int32_t s = VkfPlay_ReportProgress(&st->progress))
        return s;
    st->thumbnail = static_cast<uint8_t*>(qlAllocMem(kThumbnailBytes));
    if (!st->thumbnail)
        return P01_WORK_MEMORY;
    VkfPlay_ScaleThumbnail(static_cast<const uint8_t*>(qlGetMemStreamBuffer(st->thumbnailSource)), ow, oh,
                           st->thumbnail);
    qlDisposeMemStream(st->thumbnailSource, 1);
    st->thumbnailSource = nullptr;
    if (client->progressMode == QLL_PROGRESS_EVERY_STEP && client->progress) {
        qllStatus ignored = 0;
        client->progress(client->context, 70, &ignored);
    }
    return VkfPlay_WriteThumbnail(target, client, st->thumbnail);
}

}  // namespace

void VkfPlay_ReleaseDevelopState(VkfPlay_DevelopState* st)
{
    st->progress = {};
    for (qllStream** s : {&st->workPlane, &st->reducedCache, &st->thumbnailSource}) {
        qlDisposeMemStream(*s, 1);
        *s = nullptr;
    }
    qlFreeMem(st->thumbnail);
    st->thumbnail = nullptr;
}

namespace {

// The decoded sensor into the work plane, whose bytes past the sensor's are 0. Both held in
// memory, the samples are copied straight across in bands on the develop's workers, which zero
// the rest, with no chunk between; else, or where the work plane would have to grow, it is
// zeroed so and the sensor copied through the streams.
int32_t copySensorPlane(qllStream* work, qllStream* sensor, uint32_t planeBytes)
{
    const auto* from = static_cast<const uint8_t*>(qlGetMemStreamBuffer(sensor));
    auto* to = static_cast<uint8_t*>(qlGetMemStreamBuffer(work));
    const uint32_t bytes = qlGetMemStreamLength(sensor);
    const uint32_t capacity = qlGetMemStreamCapacity(work);
    const bool direct = from && to && bytes != 0 && bytes <= capacity;
    if (direct)
        qlSetMemStreamLength(work, bytes);
    if (!direct || qlGetMemStreamLength(work) != bytes) {
        if (to)
            VkfPlay_FillPlane(to, nullptr, 0, capacity);
        return qlCopyStream(work, sensor, planeBytes);
    }
    VkfPlay_FillPlane(to, from, bytes, capacity);
    return 0;
}

// The work plane of every develop: the decoded sensor copied, its black level taken off with the
// white-balance measurements, its margins mirrored; progress is reported after each step.
int32_t prepareWorkPlane(VkfPlay_DevelopState* st, qllStream* sensor, uint32_t planeBytes, const qlAwbGeometry* full,
                         const qlP01DevelopInfo* info)
{
    if (const int32_t s = copySensorPlane(st->workPlane, sensor, planeBytes))
        return s;
    if (const int32_t s = VkfPlay_ReportProgress(&st->progress))
        return s;
    if (const int32_t s = VkfPlay_BlackLevelStep(full, info, st->workPlane))
        return s;
    if (const int32_t s = VkfPlay_ReportProgress(&st->progress))
        return s;
    if (const int32_t s = VkfPlay_MirrorMargins(full, info, st->workPlane))
        return s;
    return VkfPlay_ReportProgress(&st->progress);
}

int32_t develop(qlcRawInfo* raw, uint32_t mode, qlcDevelopRequest request, uint8_t outputKind, uint8_t* params,
                qllStream* out, qlDevelopInfoReader reader)
{
    uint8_t local[kParamsBytes] = {};
    uint8_t* block = params ? params : local;
    VkfPlay_ResetWhiteBalance();
    VkfPlay_DevelopState st;
    st.progress = {out, 0};
    if (!raw)
        return P01_BAD_ARGUMENT;

    // A request may not enlarge (the planes hold the sensor at most); a scale of zero or less asks
    // for no picture at all.
    qlcToneCurveCash* cache = nullptr;
    bool repeats = false;
    if (mode == 2) {
        if (request.scale <= 0)
            return P01_BAD_ARGUMENT;
        const int32_t scale = request.scale;  // the request is packed: no reference to its fields
        request.scale = scale < kFullScale ? scale : kFullScale;
        raw->RecordDevelop(mode, request, block);
        repeats = raw->RepeatsLastDevelop();
        cache = request.scale == 512 ? &raw->eighthCache : &raw->otherCache;
        // The cache holds 8-bit pixels: only an 8-bit request is answered from it.
        if (repeats && out && outputKind == 4) {
            uint8_t given[kParamsBytes];
            std::memcpy(given, block, kParamsBytes);
            if (cache->Lookup(request, given))
                return replay(cache, block, out);
        }
    }

    // Kind 7 asks for 16 bits: the 8-bit kind's picture at 16 bits, or, under the processing bypass
    // of a block that gives its values, the plain kind.
    if (outputKind == kOutputKindSixteen && get<int16_t>(block, 2) == 1 && get<int16_t>(block, 6) != 0)
        outputKind = kOutputKindPlain;
    if (!raw->source)
        return P01_NO_STREAM;
    if (outputKind != 4 && outputKind != kOutputKindPlain && outputKind != kOutputKindSixteen)
        return P01_BAD_OUTPUT;
    const bool wanted = (mode & 0xF0) == 0;
    if (wanted && !out && mode != 7)
        return P01_NO_STREAM;
    if (!wanted && (mode & 1) == 0)
        return 0;
    if (wanted && mode != 7 && reducedMode(mode) && outputKind != 4)
        return P01_BAD_OUTPUT;
    if (const int32_t s = VkfPlay_ReportProgress(&st.progress))
        return s;

    BlockRepair repair(block, outputKind);
    std::unique_ptr<qlP01DevelopInfo> info(new (std::nothrow) qlP01DevelopInfo{});
    if (!info)
        return P01_NO_MEMORY;
    qlAwbGeometry full{}, reduced{};
    if (const int32_t s = VkfPlay_ReadDevelopInfo(raw->source, info.get(), &full, &reduced, reader))
        return s;
    if (mode == 2)
        if (const int32_t s = VkfPlay_ScaleGeometry(&full, &reduced, request))
            return s;
    int32_t status = 0;
    qllStream* sensor = raw->GetSensorPlane(full, &status);
    if (!sensor)
        return status;
    const uint32_t planeBytes = uint32_t(full.sensorWidth) * full.sensorHeight * 2;
    // Not zeroed here: the sensor's copy fills every byte of it.
    st.workPlane = VkfPlay_NewPlaneStream(planeBytes, "work plane", false);
    if (!st.workPlane)
        return P01_NO_MEMORY;
    const auto release = [&](int32_t s) {
        VkfPlay_ReleaseDevelopState(&st);
        return s;
    };
    if (const int32_t s = prepareWorkPlane(&st, sensor, planeBytes, &full, info.get()))
        return release(s);

    qllStream* target = out;
    qllStream* tone = nullptr;
    bool fill = false;
    if (out && mode != 7 && anyToneCurve(block) && get<int16_t>(block, 6) == 0) {
        if (repeats) {
            // Sized for the output the develop will really write: the request's rectangle as the
            // scaled geometry clipped it, so that no write can run past the cache.
            cache->Prepare(request, 8, reduced.outputWidth, reduced.outputHeight);
            fill = true;
        }
        const uint16_t bits = outputKind == 4 ? 8 : 16;
        tone = qlCreateToneCurveStream(kToneItemId, block + kParamsBodyOffset, bits, bits, out, nullptr,
                                       fill ? cache : nullptr, &status);
        if (!tone) {
            if (fill)
                cache->Drop();
            return release(status);
        }
        target = tone;
    }
    const auto finish = [&](int32_t s) {
        if (tone) {
            if (fill) {
                if (s == 0) {
                    repair.RestoreClick();
                    cache->StoreParams(block);
                } else {
                    cache->Drop();
                }
            }
            VkfPlay_FreeToneWrapper(tone);
        }
        return release(s);
    };
    if (!wanted)
        return finish(0);

    uint8_t* body = block + kParamsBodyOffset;
    const uint32_t size = mode & 0xF00;
    if (mode == 2) {
        st.reducedCache = reducedCacheFor(reduced);
        if (!st.reducedCache)
            return finish(P01_WORK_MEMORY);
        auto* planes = static_cast<uint16_t*>(qlGetMemStreamBuffer(st.reducedCache));
        status = VkfPlay_MakeScaledPlanes(st.workPlane, full, reduced, planes, request, &st.progress);
        if (!status)
            status = VkfPlay_DevelopReduced(st.reducedCache, st.workPlane, body, reduced, full, info.get(),
                                            outputKind, target);
        return finish(status);
    }
    if (mode == 7)
        return finish(VkfPlay_DevelopWbOnly(st.workPlane, body, full, info.get()));
    if (mode == 1 || size == 0x100 || size == 0x200) {
        st.reducedCache = reducedCacheFor(reduced);
        if (!st.reducedCache)
            return finish(P01_WORK_MEMORY);
        auto* planes = static_cast<uint16_t*>(qlGetMemStreamBuffer(st.reducedCache));
        if (const int32_t s = VkfPlay_ReducePlanes(st.workPlane, full, reduced, planes))
            return finish(s);
        if (size == 0x100)
            return finish(VkfPlay_DevelopReduced(st.reducedCache, st.workPlane, body, reduced, full, info.get(),
                                                 outputKind, target));
        return finish(developThumbnail(&st, body, reduced, full, info.get(), outputKind, target, out));
    }
    if (size == 0)
        return finish(VkfPlay_DevelopFull(st.workPlane, body, full, info.get(), outputKind, target));
    return finish(P01_BAD_OUTPUT);
}

}  // namespace

int32_t qlP01Develop(qlcRawInfo* raw, uint32_t mode, qlcDevelopRequest request, uint8_t outputKind,
                     uint8_t* params, qllStream* out, qlDevelopInfoReader reader)
{
    // The paths spread their rows over the develop's threads in bands.
    const qlDevelopWorkersScope workers(qlDevelopThreadCount(raw ? raw->developThreads : 0));
    return develop(raw, mode, request, outputKind, params, out, reader);
}

}  // namespace p01
