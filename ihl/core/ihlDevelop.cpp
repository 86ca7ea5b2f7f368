/*
 * Develops an image object into pixels or another file kind, at full size, as a thumbnail or as a
 * preview. Develop reads the image kind, prepares the object and then chooses one of three roads:
 * thumbnailRoad, rawRoad for RAW kinds, or a direct conversion by the first line's library.
 * rawRoad in turn chooses between the line's develop library and DevelopWithRawEditor by line,
 * model and type. The object must be prepared before a road is taken, because the RAW road works
 * on the raw object. The helpers return 0 or an error status, and the first error ends the work.
 */
#include "ihlDevelop.h"

#include <cstring>
#include <vector>

#include "ihlCameraLine.h"
#include "ihlDevelopApi.h"
#include "ihlDevelopParams.h"
#include "ihlImageHandling.h"
#include "ihlParse.h"
#include "ihlProperties.h"
#include "ihlRawEditor.h"
#include "ihlStreamAccess.h"
#include "ihlStreams.h"

namespace ihl {

namespace {

constexpr int32_t kRefusedConversion = IHL_ERR_NOT_CONVERTIBLE;
constexpr uint32_t kThumbnailStreamSize = 57600;
constexpr uint32_t kThumbnailGrowth = 19200;
constexpr uint32_t kPreviewStreamSize = 180000;
// Serves three times for the RAW copy: as the stream's first size, as its growth and as the step
// of copying.
constexpr uint32_t kRawCopyStep = 0xA00000;
constexpr int32_t kMovieCopyStep = 10240;
constexpr int32_t kMovieThumbnailWidth = 160;
constexpr int32_t kMovieThumbnailHeight = 120;
constexpr int32_t kFullScale = 4096;
constexpr uint8_t kPixelKind = IHL_KIND_PIXELS;

// On the first line, these models keep full-size developing in the develop library; others go to
// the raw editor. The 0 stands for a file without a model id, since readModelId turns a missing
// property into 0.
const int32_t kFullModels[] = {0,
                               static_cast<int32_t>(0x80000520),
                               static_cast<int32_t>(0x80000560),
                               0x04040000,
                               0x03010000,
                               0x01100000,
                               0x01110000,
                               0x01120000,
                               0x01190000,
                               0x01210000,
                               0x01310000,
                               0x01290000,
                               0x01370000,
                               0x01390000,
                               0x01380000,
                               0x01400000,
                               0x02230000};

bool isOneOf(uint8_t kind, std::initializer_list<uint8_t> kinds)
{
    for (uint8_t k : kinds) {
        if (k == kind)
            return true;
    }
    return false;
}

// A missing model id is no error: it gives 0 and success, which IsFullModel then finds in its
// table. Other failures are passed on, also with 0 as the id.
int32_t readModelId(ImageObject& object, int32_t* modelId)
{
    PropertyAnswer answer;
    const int32_t status = ReadProperty(object, IHL_PROP_MODEL_ID, answer);
    *modelId = status == 0 ? static_cast<int32_t>(answer.U32(0)) : 0;
    return status == IHL_ERR_NOT_FOUND ? 0 : status;
}

int32_t readSize(ImageObject& object, uint32_t* width, uint32_t* height)
{
    PropertyAnswer answer;
    if (int32_t status = ReadProperty(object, IHL_PROP_IMAGE_SIZE, answer); status != 0)
        return status;
    *width = answer.U32(0);
    *height = answer.U32(4);
    // Reached only when the property was read; on failure the outputs are left as they were, so
    // callers must check the status before using them.
    return 0;
}

// A description of 24-bit pixels for the codec's encoder.
qlBaseFullViewProperties pixelDescription(uint8_t kind, uint32_t width, uint32_t height, float compression)
{
    // The stored size stays 0 here; a caller whose encoder call needs it sets it afterwards, as
    // tiffThumbnail does.
    qlBaseFullViewProperties d{};
    d.view.imageKind = kind;
    d.view.bitsPerSample = 8;
    d.view.bitsPerPixel = 24;
    d.view.isColour = 1;
    d.view.width = static_cast<uint16_t>(width);
    d.view.height = static_cast<uint16_t>(height);
    d.fileBitsPerPixel = compression;
    return d;
}

// The library wants size and area in two structures of its own, so d is taken apart before the
// call and put together after it. The values are copied back even when the call fails; scale is
// not part of the exchange.
int32_t atCaptureThumbnail(Line line, qllStream* file, uint8_t outputKind, qlDevT_Dimension* d, qllStream* out)
{
    auto thumbnail = SlotOf<qlDevGetAtCaptureThumbnailFn*>(line, kSlotDevelopGetAtCaptureThumbnail);
    if (thumbnail == nullptr)
        return IHL_ERR_NOT_BOUND;
    int32_t size[2] = {d->width, d->height};
    qlRect area{d->left, d->right, d->top, d->bottom};
    const int32_t status = thumbnail(file, outputKind, size, &area, out);
    d->width = size[0], d->height = size[1];
    d->left = area.left, d->right = area.right, d->top = area.top, d->bottom = area.bottom;
    return status;
}

// Works on a stream, not on a raw object, so it serves companions and files that are not RAW.
int32_t developStream(Line line, qllStream* in, uint8_t outputKind, uint32_t type, qllStream* out)
{
    auto develop = SlotOf<qlDevDevelopFn*>(line, kSlotDevelop);
    if (develop == nullptr)
        return IHL_ERR_NOT_BOUND;
    return develop(in, 0, outputKind, 0, 0, 0, 0, out, 0, type);
}

int32_t tiffThumbnail(Line line, ImageObject& object, uint8_t outputKind, qlDevT_Dimension* d, qllStream* out)
{
    auto fromTiff = SlotOf<DevelopGetThumbnailFromExifTiffFn>(line, kSlotDevelopGetThumbnailFromExifTiff);
    if (fromTiff == nullptr)
        return IHL_ERR_NOT_BOUND;
    // Pixels can go straight to the output. Any other kind takes a detour through a private pixel
    // stream and the codec, with the size that fromTiff reported used to describe the pixels.
    if (outputKind == kPixelKind) {
        if (int32_t status = fromTiff(object.main, &d->width, &d->height, out); status != 0)
            return status;
    } else {
        auto encode = SlotOf<CodecEncodeViewExFn>(line, kSlotCodecEncodeViewEx);
        if (encode == nullptr)
            return IHL_ERR_NOT_BOUND;
        PrivateStream pixels;
        if (int32_t status = pixels.Create(kThumbnailStreamSize, kThumbnailGrowth); status != 0)
            return status;
        if (int32_t status = fromTiff(object.main, &d->width, &d->height, pixels.get()); status != 0)
            return status;
        qlBaseFullViewProperties description = pixelDescription(outputKind, d->width, d->height, 1.5f);
        description.storedWidth = static_cast<uint16_t>(d->width);
        description.storedHeight = static_cast<uint16_t>(d->height);
        if (int32_t status = encode(pixels.get(), &description, out, &kPixelKind); status != 0)
            return status;
    }
    // The area is the whole thumbnail with inclusive edges: 160 by 120 gives right 159 and bottom
    // 119.
    d->right = d->width - 1;
    d->bottom = d->height - 1;
    return 0;
}

int32_t thumbnailRoad(ImageObject& object, Line line, uint8_t kind, uint8_t outputKind, qlDevT_Dimension* given,
                      qllStream* out)
{
    qlDevT_Dimension own{};
    // The steps below write through d without testing it, so a caller that wants no dimension gets
    // a local one to be thrown away.
    qlDevT_Dimension* d = given != nullptr ? given : &own;
    if (kind == IHL_KIND_RAW) {
        // The main stream is preferred. Only a RAW object without one falls back to its companion,
        // and lacking both is an error.
        if (object.main != nullptr)
            return atCaptureThumbnail(line, object.main, outputKind, d, out);
        if (object.companion == nullptr)
            return IHL_ERR_NULL_POINTER;
        if (int32_t status = developStream(line, object.companion, outputKind, 0, out); status != 0)
            return status;
        // developStream reports no size, so it is read from the companion's JPEG header. The
        // caller's scale is carried over into the new dimension.
        auto info = SlotOf<ParseGetJPEGInfoFn>(line, kSlotParseGetJPEGInfo);
        if (info == nullptr)
            return IHL_ERR_NOT_BOUND;
        qlJpegBasicInfo jpeg{};
        if (int32_t status = info(object.companion, &jpeg); status != 0)
            return status;
        *d = {0, jpeg.width - 1, 0, jpeg.height - 1, d->scale, jpeg.width, jpeg.height};
        return 0;
    }
    if (isOneOf(kind, {IHL_KIND_JPEG, IHL_KIND_CAMERA_JPEG, IHL_KIND_RAW_TIFF, IHL_KIND_RAW_2}))
        return atCaptureThumbnail(line, object.main, outputKind, d, out);
    if (isOneOf(kind, {IHL_KIND_TIFF, IHL_KIND_CAMERA_TIFF, IHL_KIND_TIFF_16}))
        return tiffThumbnail(line, object, outputKind, d, out);
    // Movies.
    if (object.companion == nullptr)
        return IHL_ERR_NOT_FOUND;
    *d = {0, kMovieThumbnailWidth - 1, 0, kMovieThumbnailHeight - 1, d->scale, kMovieThumbnailWidth,
          kMovieThumbnailHeight};
    // A JPEG is asked for and the companion is handed over byte for byte, with no decoding; other
    // kinds are developed from it. The size reported above is the fixed 160 by 120 in both cases.
    if (outputKind == IHL_KIND_JPEG)
        return ihl_CopyStream(out, object.companion, kMovieCopyStep);
    return developStream(line, object.companion, outputKind, 0, out);
}

int32_t previewRoad(ImageObject& object, uint8_t outputKind, qllStream* out)
{
    // Looked up in the second line only, as rawRoad comes here only for that line. The lookup may
    // fail, and each branch tests it after checking the output kind.
    auto lcd = SlotOf<ParseGetLCDDataFromTiffRAWFn>(Line::Second, kSlotParseGetLCDDataFromTiffRAW);
    if (outputKind == kPixelKind) {
        if (lcd == nullptr)
            return IHL_ERR_NOT_BOUND;
        int16_t width = 0, height = 0;
        return lcd(object.main, &width, &height, out);
    }
    if (outputKind != IHL_KIND_JPEG && outputKind != IHL_KIND_TIFF)
        return IHL_ERR_NOT_SUPPORTED;
    if (lcd == nullptr)
        return IHL_ERR_NOT_BOUND;
    // Collects the preview's pixels first, because the encoder needs width and height, which lcd
    // only delivers along with them.
    PrivateStream pixels;
    if (int32_t status = pixels.Create(kPreviewStreamSize, 0); status != 0)
        return status;
    int16_t width = 0, height = 0;
    if (int32_t status = lcd(object.main, &width, &height, pixels.get()); status != 0)
        return status;
    auto encode = SlotOf<CodecEncodeViewExFn>(Line::First, kSlotCodecEncodeViewEx);
    if (encode == nullptr)
        return IHL_ERR_NOT_BOUND;
    const qlBaseFullViewProperties description =
        pixelDescription(IHL_KIND_JPEG, static_cast<uint16_t>(width), static_cast<uint16_t>(height), 3.5f);
    return encode(pixels.get(), &description, out, &kPixelKind);
}

// Develops from the raw object, so PrepareImage must have run on the object before.
int32_t developEx(ImageObject& object, Line line, uint32_t type, uint8_t outputKind, qlDevT_Dimension* d,
                  qllStream* out)
{
    auto develop = SlotOf<qlDevDevelopExFn*>(line, kSlotDevelopEx);
    if (develop == nullptr)
        return IHL_ERR_NOT_BOUND;
    return develop(RawHandle(object.rawObject), type, outputKind, d, out);
}

// A full-size develop to pixels writes three samples of every pixel of the image: a growing
// stream of the library's is given that room at once. Only a hint: without a size it grows as ever.
void reserveFullSize(ImageObject& object, uint8_t outputKind, qllStream* out)
{
    uint32_t width = 0, height = 0;
    // A failed size read is swallowed on purpose: the stream then just grows during writing.
    if ((outputKind != IHL_KIND_PIXELS && outputKind != IHL_KIND_PIXELS_16) || readSize(object, &width, &height) != 0)
        return;
    const uint64_t bytesPerSample = outputKind == IHL_KIND_PIXELS_16 ? 2 : 1;
    // For 6000 by 4000 pixels this asks for 72,000,000 bytes, or 144,000,000 with 16-bit samples.
    // Widening before multiplying keeps large images from wrapping.
    ihl_ReserveBufferStream(out, uint64_t{width} * height * 3 * bytesPerSample);
}

int32_t rawRoad(ImageObject& object, Line line, uint32_t type, uint8_t outputKind, qlDevT_Dimension* d,
                qllStream* out)
{
    if (type == IHL_DEVELOP_FULL)
        reserveFullSize(object, outputKind, out);
    if (d != nullptr && type == IHL_DEVELOP_FULL) {
        uint32_t width = 0, height = 0;
        if (int32_t status = readSize(object, &width, &height); status != 0)
            return status;
        d->width = static_cast<int32_t>(width);
        d->height = static_cast<int32_t>(height);
        // At full size the caller gets just width and height from the image's properties, and
        // developEx is then called without a dimension. The area and scale fields are left alone.
        d = nullptr;
    } else if (d != nullptr && (type == 1 || type == 4 || type == 7)) {
        // These types run at full scale whatever the caller put there; for the remaining types the
        // caller's scale goes to the library unchanged.
        d->scale = kFullScale;
    }
    int32_t modelId = 0;
    if (int32_t status = readModelId(object, &modelId); status != 0)
        return status;
    if (line == Line::Second) {
        // Only these two models have their preview read from the file; other second-line previews
        // are developed like any other type.
        const bool preview = modelId == static_cast<int32_t>(0x80000001) || modelId == static_cast<int32_t>(0x80000167);
        if (preview && type == IHL_DEVELOP_PREVIEW)
            return previewRoad(object, outputKind, out);
        // On this line full size always means the raw editor, and the table of full models is not
        // consulted.
        if (type == IHL_DEVELOP_FULL)
            return DevelopWithRawEditor(object, outputKind, out);
        return developEx(object, line, type, outputKind, d, out);
    }
    // The model decides only at full size. Smaller types of a model missing from the table still
    // go to the develop library.
    if (type == IHL_DEVELOP_FULL && !IsFullModel(modelId))
        return DevelopWithRawEditor(object, outputKind, out);
    return developEx(object, line, type, outputKind, d, out);
}

bool isSixteenBitKind(uint8_t kind)
{
    return kind == IHL_KIND_PIXELS_16 || kind == IHL_KIND_TIFF_16;
}

qllStatus reportProgress(qllStream* out, uint16_t percent)
{
    return qllReportProgress(out, percent);
}

// Writes the rows one after another and closes the stream on success and on a failed write alike.
// Nothing is closed when opening failed.
int32_t writeRows(const RgbImage& image, uint32_t bytesPerSample, qllStream* out)
{
    if (qllStatus status = StreamOpen(out, QLL_OPEN_WRITE); status != 0)
        return status;
    // What a row holds without padding: 100 pixels give 300 bytes, or 600 with 16-bit samples.
    // image.rowBytes is the distance between rows in memory and may be larger, so the two must not
    // be exchanged.
    const uint64_t rowBytes = uint64_t{image.width} * 3 * bytesPerSample;
    for (uint32_t y = 0; y < image.height; ++y) {
        // Set anew for every row, because write returns in it how much was taken.
        uint32_t length = static_cast<uint32_t>(rowBytes);
        qllStatus status = 0;
        out->write(out->context, image.rows + size_t{y} * image.rowBytes, &length, &status);
        // A stream that takes less than a whole row has lost data: that is a failed write.
        if (status == 0 && length != rowBytes)
            status = IHL_STRM_WRITE_FAILED;
        if (status != 0) {
            // The write error is what the caller gets; the result of closing is dropped so as not
            // to hide it.
            StreamClose(out);
            return status;
        }
    }
    return StreamClose(out);
}

}  // namespace

bool IsFullModel(int32_t modelId)
{
    for (int32_t model : kFullModels) {
        if (model == modelId)
            return true;
    }
    return false;
}

// Copies the whole file into memory, has the raw editor decode it and writes the rows to out.
// Progress is reported at 20, 30 and 60 percent, and a report that returns a status other than 0
// stops the work.
int32_t DevelopWithRawEditor(ImageObject& object, uint8_t outputKind, qllStream* out)
{
    if (qllStatus status = reportProgress(out, 20); status != 0)
        return status;
    // Only IHL_KIND_PIXELS_16 selects 16-bit samples; every other output kind is decoded and
    // written as 8-bit. The sample size and the decode type are derived together and must agree,
    // or writeRows would compute the wrong row length.
    const bool sixteen = outputKind == IHL_KIND_PIXELS_16;
    const uint32_t bytesPerSample = sixteen ? 2 : 1;
    const uint32_t decodeType = sixteen ? kBgr16 : kBgr8;
    PrivateStream file;
    if (int32_t status = file.Create(kRawCopyStep, kRawCopyStep); status != 0)
        return status;
    if (int32_t status = ihl_CopyStream(file.get(), object.main, static_cast<int32_t>(kRawCopyStep)); status != 0)
        return status;
    // data points into file's buffer, so file has to live, and stay unwritten, until the decoding
    // below is done.
    const auto* data = static_cast<const uint8_t*>(ihl_GetBufferData(file.get()));
    const uint32_t length = ihl_GetBufferLength(file.get());

    PropertyAnswer kindAnswer;
    if (int32_t status = ReadProperty(object, IHL_PROP_IMAGE_KIND, kindAnswer); status != 0)
        return status;
    int32_t modelId = 0;
    if (int32_t status = readModelId(object, &modelId); status != 0)
        return status;
    // Both ids are also in kFullModels, so on the first line rawRoad does not bring them here.
    if (modelId == static_cast<int32_t>(0x80000520) || modelId == static_cast<int32_t>(0x80000560))
        return IHL_ERR_NOT_SUPPORTED;
    // An answer without data counts as kind 0.
    const uint8_t kind = kindAnswer.DataSize() != 0 ? kindAnswer.Data()[0] : 0;
    uint32_t formatCode = 0;
    if (kind == IHL_KIND_RAW_TIFF)
        formatCode = kRawEditorTiffRaw;
    else if (kind == IHL_KIND_RAW_2)
        formatCode = kRawEditorRaw2;
    else if (kind == IHL_KIND_RAW)
        formatCode = kRawEditorRaw;
    else
        return IHL_ERR_NOT_SUPPORTED;

    if (qllStatus status = reportProgress(out, 30); status != 0)
        return status;
    // The image belongs to this function from here on. The steps after it collect their status
    // instead of returning, so that the disposal is reached every time.
    RgbImage* image = ihl_DecodeWithRawEditor(data, length, formatCode, decodeType);
    if (image == nullptr)
        return IHL_ERR_NOT_SUPPORTED;
    int32_t status = reportProgress(out, 60);
    if (status == 0)
        status = writeRows(*image, bytesPerSample, out);
    ihl_DisposeRgbImage(&image);
    // Completion is reported only when all rows were written and the stream was closed without
    // error.
    if (status == 0)
        status = qllReportCompletion(out);
    return status;
}

int32_t Develop(ImageObject& object, uint32_t type, uint8_t outputKind, qlDevT_Dimension* dimension, qllStream* out)
{
    PropertyAnswer kindAnswer;
    if (int32_t status = ReadProperty(object, IHL_PROP_IMAGE_KIND, kindAnswer); status != 0)
        return status;
    const uint8_t kind = kindAnswer.DataSize() != 0 ? kindAnswer.Data()[0] : 0;
    if (IsRawKind(kind)) {
        // RAW files alone go through these two parameter steps, and they come before PrepareImage.
        // A failure in either ends the call before anything is developed.
        if (int32_t status = SetAllParamValueToAtCapture(object); status != 0)
            return status;
        if (int32_t status = ReflectParamValues(object, 0); status != 0)
            return status;
    }
    if (int32_t status = PrepareImage(&object, true); status != 0)
        return status;
    const Line line = LineOf(object);

    // IHL_DEVELOP_THUMBNAIL_OF_TIFF counts as a thumbnail only for the four kinds listed. With a
    // plain JPEG, for example, it falls through to the direct conversion below.
    const bool thumbnail = type == IHL_DEVELOP_THUMBNAIL ||
                           (type == IHL_DEVELOP_THUMBNAIL_OF_TIFF &&
                            isOneOf(kind, {IHL_KIND_TIFF, IHL_KIND_CAMERA_JPEG, IHL_KIND_CAMERA_TIFF,
                                           IHL_KIND_TIFF_16}));
    const bool thumbnailKind = isOneOf(kind, {IHL_KIND_RAW, IHL_KIND_JPEG, IHL_KIND_CAMERA_JPEG, IHL_KIND_RAW_TIFF,
                                              IHL_KIND_RAW_2, IHL_KIND_TIFF, IHL_KIND_CAMERA_TIFF, IHL_KIND_TIFF_16,
                                              IHL_KIND_MOVIE, IHL_KIND_MOVIE_2});
    // Must be tested before the RAW road, since RAW kinds have thumbnails too and rawRoad would
    // develop them from the raw object.
    if (thumbnail && thumbnailKind)
        return thumbnailRoad(object, line, kind, outputKind, dimension, out);
    if (IsRawKind(kind))
        return rawRoad(object, line, type, outputKind, dimension, out);
    // A file is not converted to its own kind, and sample depths do not mix: a 16-bit TIFF can
    // become 16-bit pixels but not 24-bit ones.
    if (outputKind == kind || isSixteenBitKind(outputKind) != isSixteenBitKind(kind))
        return kRefusedConversion;
    // Files other than RAW are converted by the first line's library even if the object belongs to
    // the second line.
    if (int32_t status = developStream(Line::First, object.main, outputKind, type, out); status != 0)
        return status;
    // A full-size conversion delivers the image as large as it is: the record says so, as it
    // does for a RAW file's.
    if (dimension != nullptr && type == IHL_DEVELOP_FULL) {
        uint32_t width = 0, height = 0;
        if (int32_t status = readSize(object, &width, &height); status != 0)
            return status;
        // An image of 6000 by 4000 yields left 0, right 5999, top 0, bottom 3999, scale 4096 and
        // the two sides themselves.
        const int32_t w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
        *dimension = {0, w - 1, 0, h - 1, kFullScale, w, h};
    }
    return 0;
}

}  // namespace ihl
