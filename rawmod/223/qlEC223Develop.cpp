/*
 * Runs one EC223 develop from argument checks to the last row written. The mode's low bits give a
 * kind: 1 and 3 make a 160 x 120 thumbnail, 2 develops the caller's rectangle, 7 stops after
 * preparation and needs no stream. Kinds 1 and 3, and kind 2 below scale 512, first develop the
 * whole frame at 512 into a memory stream, then pick pixels from it for the caller's stream; other
 * develops write to that stream directly. Once qlSetDevelopRequest has been called, every way out
 * passes through qlEndDevelop.
 */
#include "qlEC223Develop.h"

#include <cstddef>
#include <cstring>
#include <memory>

#include "module/qlcRawInfo.h"
#include "memory/qlHandleMemory.h"
#include "qlEC223Context.h"
#include "qlEC223DevelopInfo.h"
#include "qlEC223Driver.h"
#include "streams/qlStreams.h"
#include "qlEC223Records.h"
#include "qlRawModStatus.h"

namespace ec223 {

namespace {

constexpr uint8_t kRgb8 = 4, kRgb16 = 7, kRgb8Too = 0x87;
constexpr uint32_t kParamsOnly = 7;
constexpr int32_t kMendedWbWord = 0x195000;

}  // namespace

int32_t qlScaledSide(int32_t side, int32_t scale)
{
    // The product is formed in 64 bits, and adding 2048, half of 4096, rounds to nearest: side
    // 3000 at scale 512 gives 1538048 >> 12 = 375.
    return int32_t((int64_t(scale) * side + 2048) >> 12);
}

qlDevT_Dimension qlDevelopRegion(const qlcDevelopRequest* given)
{
    qlDevT_Dimension d{};
    if (given) {
        d.left = given->left;
        d.right = given->right;
        d.top = given->top;
        d.bottom = given->bottom;
        d.scale = given->scale;
    }
    if (d.scale == 0)
        d.scale = 4096;
    // A bottom of 0 discards the caller's other edges too. Edges are inclusive, hence the - 1: at
    // scale 4096 the region becomes 0 to 3999 by 0 to 2999.
    if (d.bottom == 0) {
        d.left = 0;
        d.top = 0;
        d.right = qlScaledSide(kFrameWidth, d.scale) - 1;
        d.bottom = qlScaledSide(kFrameHeight, d.scale) - 1;
    }
    return d;
}

int32_t qlResampleNearestRGB(int32_t srcWidth, int32_t, int32_t dstWidth, int32_t dstHeight, double step,
                             const uint8_t* src, uint8_t* dst, int32_t pixelBytes)
{
    const size_t pixel = size_t(pixelBytes);
    for (int32_t i = 0; i < dstHeight; ++i) {
        // One step serves both axes, so source and target need the same proportions. With 500
        // columns shrunk to 160 the step is 3.125, and target row 119 reads source row
        // trunc(371.875) = 371.
        const uint8_t* row = src + size_t(int32_t(i * step)) * size_t(srcWidth) * pixel;
        for (int32_t j = 0; j < dstWidth; ++j) {
            std::memcpy(dst, row + size_t(int32_t(j * step)) * pixel, pixel);
            dst += pixel;
        }
    }
    return 0;
}

void qlMendWbData(uint8_t* wbData)
{
    int32_t version;
    // wbData starts at byte 10 of the develop information, so its words are moved with memcpy; an
    // int32 pointer to them would be misaligned.
    std::memcpy(&version, wbData, 4);
    if (version <= 3)
        std::memcpy(wbData + 688, &kMendedWbWord, 4);
}

namespace {

constexpr int32_t kThumbWidth = 160, kThumbHeight = 120;
constexpr int32_t kSmallWidth = 500, kSmallHeight = 375;
constexpr uint32_t kTemporaryStep = 592500;  // 500 x 375 pixels of 3 bytes

// Leaves the answer at 0 when there is no callback to ask, so callers can test it after each
// report; a nonzero answer from the callback stops the develop.
void reportProgress(qllStream* out, uint16_t percent, qllStatus* answer)
{
    *answer = 0;
    if (out && out->progressMode == QLL_PROGRESS_EVERY_STEP && out->progress)
        out->progress(out->context, percent, answer);
}

// Resamples the scale-512 develop in the temporary stream to the target and writes the
// rectangle's rows into the caller's stream, pixelBytes a pixel.
int32_t writeResampled(qllStream* temporary, const qlDevT_Dimension& developed, int32_t targetWidth,
                       int32_t targetHeight, const qlDevT_Dimension& rect, qllStream* out, int32_t pixelBytes)
{
    const int32_t sw = developed.outWidth, sh = developed.outHeight;
    // Sized in 64 bits for comparison with the stream's length. The check that follows also works
    // out the last source row wanted: for a thumbnail 119 * 500 / 160 = 371, which must be below
    // the developed height.
    const uint64_t sourceBytes = uint64_t(sw) * uint64_t(sh) * uint64_t(pixelBytes);
    // The develop must have produced the whole small image the resampling reads.
    if (sw <= 0 || sh <= 0 || qlGetMemStreamLength(temporary) < sourceBytes ||
        uint64_t(targetHeight - 1) * sw / targetWidth >= uint64_t(sh))
        return QL_RAW_CORRUPT;
    qllStatus st = 0;
    out->open(out->context, QLL_OPEN_WRITE, &st);
    if (st)
        return st;
    const size_t pixel = size_t(pixelBytes);
    qlMemBlock<uint8_t> target(
        static_cast<uint8_t*>(qlAllocMem(uint32_t(targetWidth) * uint32_t(targetHeight) * uint32_t(pixel))));
    if (!target)
        return QL_RAW_NO_MEMORY;
    const double step = double(sw) / targetWidth;
    qlResampleNearestRGB(sw, sh, targetWidth, targetHeight, step,
                         static_cast<const uint8_t*>(qlGetMemStreamBuffer(temporary)), target.get(), pixelBytes);
    for (int32_t y = rect.top; y <= rect.bottom && !st; ++y) {
        uint32_t length = uint32_t(rect.right - rect.left + 1) * uint32_t(pixel);
        out->write(out->context, target.get() + (size_t(y) * size_t(targetWidth) + size_t(rect.left)) * pixel,
                   &length, &st);
    }
    if (st)
        return st;
    qllStatus closed = 0;
    out->close(out->context, &closed);
    return closed;
}

}  // namespace

int32_t qlDevelopEC223With(const qlEC223Develops& develops, qlcRawInfo* raw, uint32_t mode,
                           qlcDevelopRequest request, uint8_t outputKind, qlcDevelopParams* params, qllStream* out)
{
    // The top four bits ask for tasks; the develop's threads are its own setting's instead.
    const uint32_t kind = mode & 0x0FFFFFFF;
    if (!raw)
        return QL_RAW_BAD_SETTING;
    uint8_t zeros[QL_EC223_PARAMS_BYTES] = {};
    uint8_t* block = params ? reinterpret_cast<uint8_t*>(params) : zeros;
    // The size must match exactly before wbData is addressed by its offset. The mend then alters
    // the record held by raw itself, ahead of qlSetDevelopRequest.
    if (raw->record.size() != sizeof(qlVK2developInfo))
        return QL_RAW_BAD_SETTING;
    qlMendWbData(raw->record.data() + offsetof(qlVK2developInfo, wbData));
    if (outputKind != kRgb8 && outputKind != kRgb16 && outputKind != kRgb8Too)
        return QL_RAW_BAD_SETTING;
    if (!out && kind != kParamsOnly)
        return QL_RAW_MISSING;

    // Kinds other than 2 ignore the request and get the full frame at scale 4096. Further down,
    // rect keeps the target's coordinates while region is replaced by the 512 frame for resampled
    // develops.
    const qlDevT_Dimension callers = qlDevelopRegion(kind == 2 ? &request : nullptr);
    qlDevT_Dimension region = callers;
    const bool thumbnail = kind == 1 || kind == 3;
    // Scale 512 itself is developed directly; 511 and below are resampled, so scale 256 has a
    // target of 250 x 188.
    const bool small = kind == 2 && callers.scale <= 511;
    int32_t targetWidth = 0, targetHeight = 0;
    qlDevT_Dimension rect = callers;
    if (thumbnail) {
        targetWidth = kThumbWidth, targetHeight = kThumbHeight;
        rect.left = 0, rect.right = kThumbWidth - 1, rect.top = 0, rect.bottom = kThumbHeight - 1;
    } else if (small) {
        targetWidth = qlScaledSide(kFrameWidth, callers.scale);
        targetHeight = qlScaledSide(kFrameHeight, callers.scale);
    }
    if (thumbnail || small) {
        // The small develops are resampled from the scale-512 develop; a rectangle outside the
        // small image or a scale that gives none has nothing to be taken from.
        if (targetWidth <= 0 || targetHeight <= 0 || rect.left < 0 || rect.top < 0 ||
            rect.left > rect.right || rect.top > rect.bottom || rect.right >= targetWidth ||
            rect.bottom >= targetHeight)
            return QL_RAW_BAD_SETTING;
        region.scale = 512;
        region.left = 0, region.right = kSmallWidth - 1, region.top = 0, region.bottom = kSmallHeight - 1;
    }
    qlMemStreamOwner temporary;
    qllStream* developOut = out;
    int32_t passedKind = int32_t(kind);
    if (thumbnail || small) {
        temporary.reset(qlCreateStepMemStream(kTemporaryStep, QLL_PROGRESS_NONE, nullptr, "temporary Stream"));
        if (!temporary)
            return QL_RAW_NO_MEMORY;
        developOut = temporary.get();
        passedKind = 2;
    }

    if (const int32_t s = qlSetDevelopRequest(*raw, passedKind, block, region, developOut)) {
        qlEndDevelop(*raw);
        return s;
    }
    qllStatus answer = 0;
    if (kind != kParamsOnly) {
        reportProgress(out, 3, &answer);
        if (answer) {
            qlEndDevelop(*raw);
            return answer;
        }
    }
    const int32_t prepared = qlPrepareDevelop(*raw);
    if (prepared || kind == kParamsOnly) {
        qlEC223Context& c = *qlContextOf(*raw);
        qlEndDevelop(*raw);
        if (params)
            std::memcpy(block + QL_EC223_USER_OFFSET + offsetof(qlEC223UserParams, wbResult), &c.userParams.wbResult,
                        sizeof c.userParams.wbResult);
        return prepared;
    }
    reportProgress(out, 5, &answer);
    if (answer) {
        qlEndDevelop(*raw);
        return answer;
    }
    const int32_t developed = qlDispatchDevelop(*raw, outputKind, developOut, develops);
    // The region with the size produced is copied before the develop is ended, since
    // writeResampled needs outWidth and outHeight afterwards.
    const qlDevT_Dimension done = qlContextOf(*raw)->request;
    qlEndDevelop(*raw);
    if (developed)
        return developed;
    if (!temporary)
        return 0;
    const int32_t written =
        writeResampled(temporary.get(), done, targetWidth, targetHeight, rect, out, outputKind == kRgb16 ? 6 : 3);
    if (written)
        return written;
    reportProgress(out, QLL_PROGRESS_DONE, &answer);
    return answer;
}

int32_t qlDevelopEC223(qlcRawInfo* raw, uint32_t mode, qlcDevelopRequest request, uint8_t outputKind,
                       qlcDevelopParams* params, qllStream* out)
{
    return qlDevelopEC223With(kEC223Develops, raw, mode, request, outputKind, params, out);
}

}  // namespace ec223
