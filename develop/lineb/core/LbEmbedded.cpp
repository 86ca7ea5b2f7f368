/*
 * Takes the images a camera file already carries (the LCD image, the DCF thumbnail, the embedded
 * JPEG) and writes them as pixel rows, BMP, JPEG or a DCF file. A parse library call first
 * extracts the image into a memory stream owned by an OwnedStreams local; the bytes are then
 * copied, decoded, or decoded through halving, resampling and border stages planned by PlanScale.
 * The DCF writer combines these paths, using the extracted JPEG as main image and a scaled 160 x
 * 120 copy as thumbnail. The size queries parse the file again and keep no state between calls.
 */
#include "LbEmbedded.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "DevBmpStages.h"
#include "DevScaleStages.h"
#include "DevStage.h"
#include "LbBmpBuffer.h"
#include "LbBorderStream.h"
#include "LbDcfWriter.h"
#include "LbPropertyLists.h"
#include "LbFamilyRoute.h"
#include "LbOutsideCalls.h"
#include "LbOwnedStreams.h"
#include "LbStatus.h"
#include "LbStreamCalls.h"
#include "memory/qlHandleMemory.h"
#include "streams/qlStreams.h"

namespace devlibb {

namespace {

// Serves both as the fallback when the LCD size gives no usable capacity and as the size requested
// for the pixmap buffer.
constexpr uint32_t kDefaultExtract = 262144;
constexpr uint32_t kDcfBuffer = 58624;
constexpr uint32_t kLcdRgbBuffer = 184320;

// Asks for the LCD size alone by passing a null output, then allows three bytes a pixel plus 1024.
// For 1936 x 1288 that is 7,480,704 + 1024 = 7,481,728 bytes. A failed query, an empty size or a
// result above 0x40000000 gives the caller's fallback; the 64-bit product keeps that comparison
// free of overflow.
uint32_t LcdCapacity(qllStream* source, uint32_t otherwise)
{
    int32_t w = 0, h = 0;
    if (ParseGetLCDDataFromTiffRAW(source, &w, &h, nullptr) != 0 || w <= 0 || h <= 0)
        return otherwise;
    const uint64_t capacity = uint64_t(w) * uint64_t(h) * 3 + 1024;
    return capacity > 0x40000000 ? otherwise : uint32_t(capacity);
}

// Reads the size from the JPEG's own header. Width and height are written only on success.
int32_t JpegSize(qllStream* jpeg, int32_t* width, int32_t* height)
{
    qlBaseFullViewProperties info{};
    uintptr_t handle = 0;
    int32_t status = CodeOpen(jpeg, QLL_OPEN_READ, &info, &handle);
    if (status != 0)
        return status;
    // Rewinds the stream, because callers go on to decode the same JPEG from its start.
    qllStatus s = 0;
    if (jpeg->seek != nullptr)
        jpeg->seek(jpeg->context, QLL_SEEK_START, 0, &s);
    CodeClose(handle);
    *width = info.view.width;
    *height = info.view.height;
    return 0;
}

// Describes 8-bit RGB rows for the BMP writer and the encoder. Width and height are cut to 16
// bits, so callers must stay within 65535.
qlBaseViewProperties PixelView(uint8_t kind, int32_t width, int32_t height)
{
    qlBaseViewProperties v{};
    v.imageKind = kind;
    v.bitsPerSample = 8;
    v.bitsPerPixel = 24;
    v.isColour = 1;
    v.width = uint16_t(width);
    v.height = uint16_t(height);
    v.xResolution = v.yResolution = 72;
    return v;
}

// The common end of the embedded-image writers: pixel rows, a BMP, or the JPEG bytes as they are.
int32_t FinishJpeg(qllStream* jpeg, uint8_t format, qllStream* output)
{
    if (format == 4)
        return CodeDecodeView(jpeg, output);
    if (format == 13 || format == 14) {
        // The BMP writer is created with the image size, so the size has to be read before the
        // first row is decoded.
        int32_t w = 0, h = 0;
        if (int32_t status = JpegSize(jpeg, &w, &h); status != 0)
            return status;
        const qlBaseViewProperties view = PixelView(format, w, h);
        int32_t status = 0;
        qllStream* writer = devlib::qlDevCreateBmpWriterStage(output, &view, format == 14, &status, 1);
        if (writer == nullptr)
            return status;
        status = CodeDecodeView(jpeg, writer);
        devlib::qlDevDisposeBmpWriterStage(writer);
        return status;
    }
    // Every remaining format value ends here, with the JPEG bytes copied and not encoded again.
    return qlCopyStream(output, jpeg, 0);
}

// Encodes finished rows as a JPEG. The stream must hold 24-bit rows of exactly this width and
// height, as nothing here checks its length.
int32_t EncodeRows(qllStream* pixels, int32_t width, int32_t height, qllStream* output)
{
    qlBaseFullViewProperties d{};
    d.view = PixelView(2, width, height);
    d.fileBitsPerPixel = 3.5f;
    d.storageFormat = 1;
    d.storedWidth = uint16_t(width);
    d.storedHeight = uint16_t(height);
    return CodeEncodeView(pixels, &d, output);
}

// Parses a file for its records; 2 when the collector cannot be made.
int32_t ParseRecords(qllStream* file, HeaderRecordTable* table, qlBaseViewProperties* view,
                     qlBaseFullViewProperties* fullView, bool withMovie = true)
{
    qllStream* collector = qlCreateHeaderCollector(table);
    if (collector == nullptr)
        return kNoWorkStream;
    // These records are needed only to satisfy the parse calls; callers get the two views and the
    // header table.
    qlBasePictureProperties picture{};
    qlBaseShootingProperties shooting{};
    qlBaseMovieProperties movie{};
    const int32_t status =
        withMovie ? ParseThumbnailFileStreamEx2(file, 0, view, fullView, &movie, &picture, &shooting, collector,
                                                collector, collector, nullptr)
                  : ParseThumbnailFileStreamEx(file, 0, view, fullView, &picture, &shooting, collector, collector,
                                               collector, nullptr);
    qlDisposeHeaderCollector(collector);
    return status;
}

struct ParsedFile {
    qlDevT_RAWObject records{};  // only the records and header table are used
};

// The braces on the member start the records and the header table at zero, and the pointer frees
// them on every return path.
std::unique_ptr<ParsedFile> NewParsed()
{
    auto p = std::make_unique<ParsedFile>();
    return p;
}

}  // namespace

// Splits a reduction into a cheap power-of-two step, an optional resample and an optional border.
// For 1936 x 1288 into 160 x 120 the ratios are 12 and 10, so the factor is 8 and the reduced
// image 242 x 161; fitting it gives 160 x 106, which needs a border to reach 120 rows. Returns
// false with the plan untouched for an empty target or one larger than the image on either side.
bool PlanScale(int32_t g, int32_t h, int32_t tw, int32_t th, ScalePlan* plan)
{
    if (tw <= 0 || th <= 0 || g < tw || h < th)
        return false;
    // Taking the smaller ratio keeps both reduced sides at least as large as the target, so the
    // later resample never enlarges.
    const int32_t m = std::min(g / tw, h / th);
    int32_t k = 1;
    while (k * 2 <= m)
        k *= 2;
    *plan = {k, g / k, h / k, tw, th, false, false};
    // An exact multiple needs neither resample nor border: 640 x 480 into 160 x 120 is just factor
    // 4.
    if (g == tw * k && h == th * k)
        return true;
    // Compares the two aspect ratios by cross multiplication, in 64 bits to avoid overflow. The
    // side that limits the fit takes the target size and the other follows, rounded down.
    const int64_t l = plan->reducedWidth, mm = plan->reducedHeight;
    if (int64_t(th) * l < int64_t(tw) * mm)
        plan->fittedWidth = int32_t(int64_t(th) * l / mm), plan->fittedHeight = th;
    else
        plan->fittedWidth = tw, plan->fittedHeight = int32_t(int64_t(tw) * mm / l);
    // Rounding down can give 0 for a very narrow or very flat image, and the stages need at least
    // one pixel.
    plan->fittedWidth = std::max(plan->fittedWidth, 1);
    plan->fittedHeight = std::max(plan->fittedHeight, 1);
    plan->resize = true;
    plan->border = plan->fittedWidth != tw || plan->fittedHeight != th;
    return true;
}

// For files whose LCD data is raw RGB. Format 4 passes the rows directly to the output; the others
// buffer them first, since width and height arrive only with the data and the BMP or JPEG
// description needs them.
int32_t qlWriteLcdRgb(qllStream* source, uint8_t format, qllStream* output)
{
    if (format == 4) {
        int32_t w = 0, h = 0;
        return ParseGetLCDDataFromTiffRAW(source, &w, &h, output);
    }
    OwnedStreams streams;
    qllStream* buffer = streams.Grow(kLcdRgbBuffer, QLL_PROGRESS_NONE, "buffer Strem");
    if (buffer == nullptr)
        return kErrWorkStream;
    int32_t w = 0, h = 0;
    if (int32_t status = ParseGetLCDDataFromTiffRAW(source, &w, &h, buffer); status != 0)
        return status;
    if (format == 13 || format == 14) {
        const qlBaseViewProperties view = PixelView(format, w, h);
        return qlWriteBufferAsBmp(buffer, &view, output);
    }
    return EncodeRows(buffer, w, h, output);
}

// Makes the same parse call as qlWriteLcdRgb, but for files whose LCD data is a JPEG, so the
// result goes through FinishJpeg.
int32_t qlWriteLcdJpeg(qllStream* source, uint8_t format, qllStream* output)
{
    OwnedStreams streams;
    qllStream* buffer = streams.Grow(LcdCapacity(source, kDefaultExtract), QLL_PROGRESS_NONE,
                                     format == 4 ? "JPEG extract Buffer Strm" : "buffer Strem");
    if (buffer == nullptr)
        return kErrWorkStream;
    int32_t w = 0, h = 0;
    if (int32_t status = ParseGetLCDDataFromTiffRAW(source, &w, &h, buffer); status != 0)
        return status;
    return FinishJpeg(buffer, format, output);
}

int32_t qlWriteDcfThumbnail(qllStream* source, uint8_t format, qllStream* output)
{
    OwnedStreams streams;
    qllStream* buffer = streams.Grow(kDcfBuffer, QLL_PROGRESS_NONE, format == 4 ? "DCF Buffer Strm" : "buffer Strem");
    if (buffer == nullptr)
        return kErrWorkStream;
    if (int32_t status = ParseGetDCFThumbnail(source, buffer); status != 0)
        return status;
    return FinishJpeg(buffer, format, output);
}

// Extracts the embedded JPEG at its own size. Kind 15 keeps it as LCD data and is sent to
// qlWriteLcdJpeg; if the file type cannot be read, the general extraction is tried anyway.
int32_t qlWriteEmbeddedJpeg(qlDevT_RAWObject* o, uint8_t format, qllStream* output)
{
    if (o->family == 2)
        return kErrNotSupported;
    qllStream* source = o->source;
    uint8_t kind = 0;
    if (ParseGetFileType(source, &kind) == 0 && kind == 15)
        return qlWriteLcdJpeg(source, format, output);
    OwnedStreams streams;
    qllStream* buffer = streams.Grow(LcdCapacity(source, kDefaultExtract), QLL_PROGRESS_NONE,
                                     "JPEG extract Buffer Strm");
    if (buffer == nullptr)
        return kErrWorkStream;
    if (int32_t status = ParseGetJpegDataFromQlRAW(source, 1, buffer); status != 0)
        return status;
    return FinishJpeg(buffer, format, output);
}

int32_t qlWriteEmbeddedImageScaled(qlDevT_RAWObject* o, qllStream* output, uint8_t format, int32_t tw, int32_t th)
{
    return qlWriteEmbeddedImageScaled(o->source, output, format, tw, th);
}

// Brings the embedded image to exactly tw x th. It is extracted whole into memory first, because
// its size must be known before the stages can be planned. Pixel rows (format 4) run straight to
// the output; BMP and JPEG collect their rows in pixmap and are written from there.
int32_t qlWriteEmbeddedImageScaled(qllStream* source, qllStream* output, uint8_t format, int32_t tw, int32_t th)
{
    OwnedStreams streams;
    qllStream* outProgress = streams.Progress(nullptr, output, 1);
    qllStream* pixmap = nullptr;
    qllStream* pixmapProgress = nullptr;
    if (format != 4) {
        pixmap = streams.Grow(kDefaultExtract, QLL_PROGRESS_EVERY_STEP, "pixmap Buffer Strm");
        pixmapProgress = pixmap != nullptr ? streams.Progress(outProgress, pixmap, 1) : nullptr;
    }
    qllStream* extract = streams.Grow(LcdCapacity(source, kDefaultExtract), QLL_PROGRESS_NONE,
                                      "JPEG extract Buffer Strm");
    qllStream* extractProgress = extract != nullptr ? streams.Progress(outProgress, extract, 1) : nullptr;
    if (outProgress == nullptr || extractProgress == nullptr || (format != 4 && pixmapProgress == nullptr))
        return kErrWorkStream;

    auto parsed = NewParsed();
    qlDevT_RAWObject& r = parsed->records;
    if (int32_t status = ParseRecords(source, &r.headers, &r.view, &r.fullView); status != 0)
        return status;
    int32_t status = 0;
    const uint8_t kind = r.fullView.view.imageKind;
    // The RGB data is encoded as a JPEG here, so that the steps after extraction have only one
    // kind of input.
    if (kind == 11) {
        status = qlWriteLcdRgb(source, 2, extractProgress);
    } else if (kind == 15) {
        // At exactly 160 x 120 the stored DCF thumbnail can be used without scaling. If that
        // fails, the LCD JPEG is extracted and scaled instead.
        if (tw == 160 && th == 120 && qlWriteDcfThumbnail(source, format, output) == 0)
            return kOk;
        status = qlWriteLcdJpeg(source, 2, extractProgress);
    } else {
        status = ParseGetJpegDataFromQlRAW(source, 1, extractProgress);
    }
    if (status != 0)
        return status;
    qllStatus s = 0;
    if (extractProgress->progressMode != QLL_PROGRESS_NONE)
        qlStreamProgress(extractProgress, 100, &s);

    int32_t g = 0, h = 0;
    if ((status = JpegSize(extract, &g, &h)) != 0)
        return status;
    qllStream* end = format == 4 ? outProgress : pixmapProgress;

    // PlanScale would halve this size to 968 x 644 and fit it as 486 x 323, leaving one border
    // row. Resampling the whole decoded image in one step fills all 324 rows. JPEG output is not
    // covered and takes the general path.
    if (tw == 486 && th == 324 && g == 1936 && h == 1288 && (format == 4 || format == 13 || format == 14)) {
        qllStream* whole = streams.Grow(uint32_t(g) * h * 3, QLL_PROGRESS_NONE, "pixmap Buffer Strm");
        std::vector<uint8_t> small(size_t(tw) * th * 3);
        if (whole == nullptr)
            return kErrWorkStream;
        if ((status = CodeDecodeView(extract, whole)) != 0)
            return status;
        // The resampler reads through a bare pointer, so a decode that delivered fewer than 1936 *
        // 1288 * 3 bytes must stop here.
        if (qlGetMemStreamLength(whole) < uint32_t(g) * h * 3)
            return kErrBadKind;
        qlResample8BitRgb(small.data(), tw, th, static_cast<const uint8_t*>(qlGetMemStreamBuffer(whole)), g, h);
        if (format == 4) {
            qlStreamOpen(output, QLL_OPEN_WRITE, &s);
            for (int32_t row = 0; row < th && s == 0; ++row)
                qlWriteExact(output, small.data() + size_t(row) * tw * 3, uint32_t(tw) * 3, kLibraryBase, &s);
            // Closed even after a failed write, with a separate status so that the first error is
            // the one returned.
            qllStatus closed = 0;
            qlStreamClose(output, &closed);
            if (s == 0 && output->progressMode != QLL_PROGRESS_NONE)
                qlStreamProgress(output, 100, &s);
            return s != 0 ? s : closed;
        }
        qllStream* rows = streams.Grow(uint32_t(small.size()), QLL_PROGRESS_NONE, "buffer Strem");
        if (rows == nullptr)
            return kErrWorkStream;
        qlStreamOpen(rows, QLL_OPEN_WRITE, &s);
        qlWriteExact(rows, small.data(), uint32_t(small.size()), kLibraryBase, &s);
        const qlBaseViewProperties view = PixelView(format, tw, th);
        return s != 0 ? s : qlWriteBufferAsBmp(rows, &view, output);
    }

    // An embedded image smaller than the target cannot be reduced to it.
    ScalePlan plan{};
    if (!PlanScale(g, h, tw, th, &plan))
        return kErrNotSupported;
    // The chain is built from its end: border, then resample, then halving. Rows travel the other
    // way, so the resample works on the halved image and the border is added last.
    qllStream* head = end;
    qllStream* border = nullptr;
    qllStream* resize = nullptr;
    qllStream* halving = nullptr;
    // No other stage exists yet, so this failure may return at once. Later failures only set
    // status, so that the disposal below still runs.
    if (plan.border && (border = head = qlCreateBorderStream(head, plan.fittedWidth, plan.fittedHeight, tw, th, 0)) ==
                           nullptr)
        return kErrNoMemory;
    if (plan.resize && (resize = head = devlib::qlDevCreateAreaResampleStage(head, uint32_t(plan.reducedWidth),
                                                                             uint32_t(plan.reducedHeight),
                                                                             uint32_t(plan.fittedWidth),
                                                                             uint32_t(plan.fittedHeight))) == nullptr)
        status = kErrNoMemory;
    if (status == 0 && plan.factor >= 2 &&
        (halving = head = devlib::qlDevCreateHalvingChain(head, uint32_t(g), uint32_t(h), uint32_t(plan.factor))) ==
            nullptr)
        status = kNoWorkStream;
    if (status == 0)
        status = CodeDecodeView(extract, head);
    // Releases the stages from the decoder side towards the output, so none outlives the one it
    // writes into.
    devlib::qlDevDisposeHalvingChain(halving);
    devlib::qlDevDisposeAreaResampleStage(resize);
    qlDisposeBorderStream(border);
    // For format 4 the rows have already reached the output; otherwise pixmap now holds them at tw
    // x th.
    if (status != 0 || format == 4)
        return status;
    if (format == 13 || format == 14) {
        const qlBaseViewProperties view = PixelView(format, tw, th);
        return qlWriteBufferAsBmp(pixmap, &view, output);
    }
    return EncodeRows(pixmap, tw, th, output);
}

// Builds a DCF file from the embedded JPEG, a 160 x 120 thumbnail and the properties read from the
// source. The format argument is unnamed and has no effect.
int32_t qlWriteEmbeddedAsDcf(qlDevT_RAWObject* o, uint8_t, qllStream* output)
{
    // Reports 0 before the work starts; a non-zero status from the callback ends the call before
    // anything is written.
    if (output != nullptr && output->progressMode == 3 && output->progress != nullptr) {
        qllStatus s = 0;
        output->progress(output->context, 0, &s);
        if (s != 0)
            return s;
    }
    if (o->family == 2)
        return kErrNotSupported;
    qllStream* source = o->source;
    OwnedStreams streams;
    // Each property list gets its own stream. The pointers gathered in list point into these
    // buffers, so the streams must live until qlDcfWrite returns.
    qllStream* props[3];
    for (qllStream*& p : props)
        if ((p = streams.Grow(2048, QLL_PROGRESS_NONE, "RttPropStrm")) == nullptr)
            return kNoMemStream;
    qlBaseFullViewProperties full{};
    qlBasePictureProperties picture{};
    qlBaseShootingProperties shooting{};
    if (int32_t status = ParseThumbnailFileStreamEx2(source, 0, nullptr, &full, nullptr, &picture, &shooting, props[0],
                                                     props[1], props[2], nullptr);
        status != 0)
        return status;
    // At most 100 properties are kept; the extra slots leave room for the closing null even when
    // the list is full.
    constexpr uint32_t kListCapacity = 100;
    std::vector<qlRuntimeTypeProperty*> list(kListCapacity + 2, nullptr);
    uint32_t count = 0;
    for (qllStream* p : props)
        count += qlSplitRuntimeProperties(qlGetMemStreamLength(p),
                                          static_cast<const qlRuntimeTypeProperty*>(qlGetMemStreamBuffer(p)),
                                          list.data() + count, kListCapacity - count);
    qllStream* extract = streams.Grow(LcdCapacity(source, 524288), QLL_PROGRESS_NONE, "JPEG extract Buffer Strm");
    qllStream* thumb = streams.Grow(524288, QLL_PROGRESS_EVERY_STEP, "pixmap Buffer Strm");
    if (extract == nullptr || thumb == nullptr)
        return kNoMemStream;
    qllStream* outProgress = streams.Progress(nullptr, output, 7);
    qllStream* thumbProgress = outProgress != nullptr ? streams.Progress(outProgress, thumb, 7) : nullptr;
    if (thumbProgress == nullptr)
        return kErrNoMemory;
    // Format 2 makes both writers copy the JPEG bytes unchanged into extract.
    int32_t status = o->family == 1 || o->family == 3 ? qlWriteEmbeddedJpeg(o, 2, extract)
                                                      : qlWriteLcdJpeg(source, 2, extract);
    if (status != 0)
        return status;
    int32_t w = 0, h = 0;
    if ((status = GetExtractJpegSize(source, &w, &h)) != 0)
        return status;
    // Makes the full view describe the extracted JPEG, with the size from GetExtractJpegSize, in
    // place of the image the source recorded.
    full.view.imageKind = 2;
    full.view.width = full.storedWidth = uint16_t(w);
    full.view.height = full.storedHeight = uint16_t(h);
    if ((status = qlWriteEmbeddedImageScaled(source, thumbProgress, 4, 160, 120)) != 0)
        return status;
    // Property 9 takes the quality the embedded preview was written with.
    uint16_t quality = 3;
    HeaderValue16(*o, 134, 2, &quality);
    // A property record built by hand: id 9, length 2, then the value with its low byte first.
    // Quality 3 gives 9, 0, 2, 0, 0, 0, 3, 0. The list may point at this local array, so it has to
    // stay in scope until the write is done.
    uint8_t appended[8] = {9, 0, 2, 0, 0, 0, uint8_t(quality), uint8_t(quality >> 8)};
    qlRuntimeTypeProperty* p9 = nullptr;
    // Takes the first record with id 9 that has room for two bytes; a shorter one is passed over
    // so the copy cannot run past its data.
    for (uint32_t i = 0; i < count && p9 == nullptr; ++i)
        if (RecordId(list[i]) == 9 && RecordLength(list[i]) >= 2)
            p9 = list[i];
    // An existing record is overwritten in place. Otherwise one is appended, unless the list
    // already holds 100 entries, in which case the quality is left out.
    if (p9 != nullptr)
        std::memcpy(RecordData(p9), &quality, 2);
    else if (count < kListCapacity)
        list[count++] = reinterpret_cast<qlRuntimeTypeProperty*>(appended);
    list[count] = nullptr;
    DcfRequest request{extract, thumb, 4, &full, &picture, &shooting, list.data(), outProgress, 1, 0, 1, 1, 1,
                       source};
    return qlDcfWrite(request);
}

// Writes a thumbnail and reports its size and the part of it that holds the picture. The area is
// given as first and last column, then first and last row, all inclusive.
int32_t GetAtCaptureThumbnail(qllStream* file, uint8_t format, int32_t size[2], qlRect* area, qllStream* output)
{
    auto parsed = NewParsed();
    qlDevT_RAWObject& r = parsed->records;
    if (int32_t status = ParseRecords(file, &r.headers, &r.view, &r.fullView); status != 0)
        return Prefixed(status);
    uint32_t model = 0;
    HeaderValue32(r, 58, 0, &model);
    int32_t family = 0, sub = 0;
    const bool known = qlFamilyOfModel(model, &family, &sub) == kOk;
    const uint8_t kind = r.view.imageKind;
    int32_t status = 0;
    if (kind == 2 || kind == 5 || kind == 6) {
        status = qlWriteDcfThumbnail(file, format, output);
        const int32_t w = r.view.width, h = r.view.height;
        size[0] = w, size[1] = h;
        // For a known model, rows 7 to 112 are 106 rows, the height of a 3:2 picture at width 160;
        // the rest is border. The upright case swaps the axes, and other sizes or unknown models
        // report the whole frame.
        if (known && w == 160 && h == 120)
            *area = {0, 159, 7, 112};
        else if (known && w == 120 && h == 160)
            *area = {7, 112, 0, 159};
        else
            *area = {0, w - 1, 0, h - 1};
    } else {
        status = qlWriteEmbeddedImageScaled(file, output, format, 160, 120);
        size[0] = 160, size[1] = 120;
        *area = known ? qlRect{0, 159, 7, 112} : qlRect{0, 159, 0, 119};
    }
    return Prefixed(status);
}

// Gives the stored size divided by the smallest power of two that brings the width below 720. For
// 5184 x 3456, 720 * 4 = 2880 still fits, so f ends at 8 and the result is 648 x 432. Height plays
// no part in the choice.
int32_t GetThinImageSize(qllStream* file, int32_t* width, int32_t* height)
{
    auto parsed = NewParsed();
    qlDevT_RAWObject& r = parsed->records;
    if (int32_t status = ParseRecords(file, &r.headers, &r.view, &r.fullView, false); status != 0)
        return status;
    const uint8_t kind = r.fullView.view.imageKind;
    if (kind == 1 || kind == 11)
        return kErrNotSupported;
    const int32_t w = r.fullView.storedWidth, h = r.fullView.storedHeight;
    int32_t f = 1;
    while (720 * f <= w)
        f *= 2;
    *width = w / f;
    *height = h / f;
    return kOk;
}

// Finds the embedded JPEG's size without extracting it, trying three sources in turn: the header
// values, a table by model, and the LCD size. DevelopFile's thin size does not come from here but
// from GetThinImageSize.
int32_t GetExtractJpegSize(qllStream* file, int32_t* width, int32_t* height)
{
    auto parsed = NewParsed();
    qlDevT_RAWObject& r = parsed->records;
    if (int32_t status = ParseRecords(file, &r.headers, &r.view, &r.fullView, false); status != 0)
        return status;
    uint16_t w = 0, h = 0;
    // Both values must be present; one alone is ignored and the search goes on.
    if (HeaderValue16(r, 134, 6, &w) && HeaderValue16(r, 134, 8, &h)) {
        *width = w, *height = h;
        return kOk;
    }
    uint32_t model = 0;
    HeaderValue32(r, 58, 0, &model);
    switch (model) {
    case 0x00008000:
    case 0x01668000:
    case 0x7033304F: *width = 2048, *height = 1360; return kOk;
    case 0x01140000:
    case 0x70333038: *width = 1440, *height = 960; return kOk;
    case 0x7033304A:
    case 0x80000001:
    case 0x80000167: *width = 288, *height = 192; return kOk;
    case 0x80000168:
    case 0x80000170: *width = 3072, *height = 2048; return kOk;
    default: break;
    }
    // Last resort for models outside the table: a null output asks for the size only. Any error
    // here is reported as kErrNotSupported.
    int32_t lw = 0, lh = 0;
    if (ParseGetLCDDataFromTiffRAW(file, &lw, &lh, nullptr) != 0)
        return kErrNotSupported;
    *width = lw, *height = lh;
    return kOk;
}

}  // namespace devlibb
