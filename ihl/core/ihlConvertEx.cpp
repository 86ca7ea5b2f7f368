/*
 * Converts pixels and properties like Convert, but takes the properties as a null-terminated array
 * of records and can override the main image's size. Records flow from ReadConversionSource
 * through BuildFinalList into a final list, and only then are the caller's records merged, so
 * leaving out affects the source's records alone. Camera JPEGs from a second-line source are
 * written by that line's library; other camera JPEGs are put together by ihl_WriteExifJpeg, with
 * the thumbnail embedded as a record. TIFF and plain JPEG share their writers with Convert.
 */
#include "ihlConvertEx.h"

#include <vector>

#include "ihlCameraLine.h"
#include "ihlConvert.h"
#include "ihlExifJpeg.h"
#include "ihlImageHandling.h"
#include "ihlRecordList.h"
#include "ihlStreamAccess.h"
#include "ihlStreams.h"

namespace ihl {

namespace {

constexpr size_t kLeaveOutLimit = 200;
constexpr uint32_t kThumbnailJpegSize = 61440;
constexpr int32_t kThumbnailQuality = 90;
constexpr uint16_t kThumbnailId = 5;
constexpr uint16_t kSamplingId = 9;
constexpr int32_t kMalformed = IHL_ERR_MALFORMED;

// A null array counts as an empty one.
bool given(qlRuntimeTypeProperty* const* properties, uint16_t id)
{
    for (qlRuntimeTypeProperty* const* p = properties; p != nullptr && *p != nullptr; ++p) {
        if ((*p)->id == id)
            return true;
    }
    return false;
}

// The thumbnail JPEG, without APP0 segments, as property record 5.
int32_t appendThumbnail(qllStream* pixels, const int32_t* size, RecordList& list)
{
    PrivateStream jpeg;
    if (int32_t status = jpeg.Create(kThumbnailJpegSize, kThumbnailJpegSize); status != 0)
        return status;
    const int32_t width = size != nullptr ? size[0] : 0;
    const int32_t height = size != nullptr ? size[1] : 0;
    if (int32_t status = EncodePlainJpeg(pixels, width, height, kThumbnailQuality, jpeg.get()); status != 0)
        return status;
    const auto* data = static_cast<const uint8_t*>(ihl_GetBufferData(jpeg.get()));
    std::vector<uint8_t> stripped;
    // The null test comes first so that JpegWithoutApp0 is not run on a missing buffer. The limit
    // applies to the stripped data: 61440 bytes still pass, 61441 do not.
    if (data == nullptr || JpegWithoutApp0(data, ihl_GetBufferLength(jpeg.get()), stripped) != 0 ||
        stripped.size() > kThumbnailJpegSize)
        return kMalformed;
    // stripped is gone after the return, so the list needs its own copy.
    return list.AppendCopy(kThumbnailId, stripped.data(), static_cast<uint32_t>(stripped.size()));
}

}  // namespace

int32_t ConvertEx(ImageObject* object, qllStream* mainPixels, const int32_t* mainSize, qllStream* thumbnailPixels,
                  const int32_t* thumbnailSize, uint8_t outputKind, qlRuntimeTypeProperty* const* properties,
                  const uint16_t* leaveOut, qllStream* output)
{
    if (output == nullptr)
        return IHL_ERR_NULL_POINTER;
    if (object == nullptr) {
        // A missing array and an array without the needed records give different errors here,
        // while Convert answers IHL_ERR_BAD_ARGUMENT to both.
        if (properties == nullptr)
            return IHL_ERR_NULL_POINTER;
        if (!given(properties, IHL_PROP_IMAGE_SIZE) || (outputKind == IHL_KIND_JPEG && !given(properties, kSamplingId)))
            return IHL_ERR_BAD_ARGUMENT;
    }
    ConversionSource source;
    if (int32_t status = ReadConversionSource(object, source, ParseRules::Conversion); status != 0)
        return status;
    ParseRecords& records = source.records;
    const Line line = source.line;
    RecordList final(kConversionListCapacity);
    BuildFinalList(source.list, leaveOut, kLeaveOutLimit, IsTiffKind(outputKind), true, final);

    ThumbnailSize thumbnail{thumbnailSize != nullptr ? thumbnailSize[0] : 0,
                            thumbnailSize != nullptr ? thumbnailSize[1] : 0};
    for (qlRuntimeTypeProperty* const* p = properties; p != nullptr && *p != nullptr; ++p) {
        // Append is reached only for records that MergeGivenRecord finds no place for, as in
        // Convert.
        if (MergeGivenRecord(*p, records, final, thumbnail) == IHL_ERR_NOT_FOUND)
            final.Append(*p);
    }
    PrepareConversionRecords(records);
    // Comes after the merge, so mainSize wins over a size from the source or from a given record.
    // View and stored size are set together to keep them equal.
    if (mainSize != nullptr) {
        records.fullView.view.width = records.fullView.storedWidth = static_cast<uint16_t>(mainSize[0]);
        records.fullView.view.height = records.fullView.storedHeight = static_cast<uint16_t>(mainSize[1]);
    }
    const uintptr_t raw = object != nullptr ? object->rawObject : 0;
    const uint32_t flag = object != nullptr ? 1 : 0;
    switch (outputKind) {
    case IHL_KIND_CAMERA_JPEG:
        // Needs both a source image and the second line. Without an object the line is the first
        // one, and the JPEG is built below.
        if (object != nullptr && line == Line::Second) {
            auto convert = SlotOf<DevelopConvertToDCFFn>(Line::Second, kSlotDevelopConvertToDCFeX2);
            if (convert == nullptr)
                return IHL_ERR_NOT_BOUND;
            return convert(raw, mainPixels, thumbnailPixels, IHL_KIND_PIXELS, 0, 0, 0, 0, &records.fullView, &records.picture,
                           &records.shooting, final.Terminated(), output, flag, nullptr);
        }
        // Added last, after the caller's records and after the leaving out, so leaveOut cannot
        // remove it.
        if (thumbnailPixels != nullptr) {
            if (int32_t status = appendThumbnail(thumbnailPixels, thumbnailSize, final); status != 0)
                return status;
        }
        return ihl_WriteExifJpeg(mainPixels, records, final, output);
    case IHL_KIND_TIFF:
    case IHL_KIND_CAMERA_TIFF:
    case IHL_KIND_TIFF_16:
        return WriteExifTiff(line, raw, outputKind, mainPixels, thumbnailPixels, thumbnail, records, final, flag,
                             output);
    case IHL_KIND_JPEG:
        return WriteJfif(mainPixels, records, final, output);
    default:
        // Unlike Convert, unknown kinds are refused only here, once the source has been read.
        return IHL_ERR_NOT_SUPPORTED;
    }
}

}  // namespace ihl
