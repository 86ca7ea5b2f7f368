// The Exif-TIFF side of the codec: info objects that carry an image's size and descriptive
// tags from a source file or a description into the files written from them, the Exif-TIFF
// writer, and the thumbnail of an Exif-TIFF file as RGB rows.
#include <cstddef>
#include <cstring>
#include <new>

#include "CodecFormats.h"
#include "CodecHandles.h"
#include "CodecStreams.h"
#include "bundle/BundleExport.h"
#ifdef CODEC_SECOND_LINE
#define QLCODEC_SECOND_LINE_FORMS
#endif
#include "qlCodec.h"

#ifndef CODEC_SECOND_LINE
// The second line's codec has info objects of its own layout (ExifTiffSecondLine.cpp).
namespace {

using qlcodec::TiffTags;

constexpr uint16_t kKindExifTiff = 3;
constexpr uint16_t kKindExifTiff16 = 9;

// The 450-byte description (16-bit words 2 to 4: width, height, bits a sample; words 5 and 6
// the resolutions), then the tag block callers hand to the writer.
#pragma pack(push, 1)
struct ExifTiffInfo {
    uint16_t words[225];
    TiffTags tags;
};
#pragma pack(pop)
static_assert(offsetof(ExifTiffInfo, tags) == QLCODE_INFO_BLOCK_OFFSET, "the tag block lies at byte 450");

ExifTiffInfo* NewInfo(uint16_t kind, uint32_t width, uint32_t height, uint16_t xResolution, uint16_t yResolution)
{
    auto* info = new (std::nothrow) ExifTiffInfo{};
    if (info == nullptr)
        return nullptr;
    info->words[0] = kind;
    info->words[2] = static_cast<uint16_t>(width);
    info->words[3] = static_cast<uint16_t>(height);
    info->words[4] = kind == kKindExifTiff16 ? 16 : 8;
    info->words[5] = xResolution;
    info->words[6] = yResolution;
    info->tags.orientation = 1;
    return info;
}

int32_t Publish(ExifTiffInfo* info, uintptr_t* handle)
{
    if (info == nullptr)
        return QLCODE_NO_MEMORY;
    *handle = reinterpret_cast<uintptr_t>(info);
    return 0;
}

int32_t FromDescription(uint16_t kind, const qlBaseFullViewProperties* description, uintptr_t* handle)
{
    if (description == nullptr || handle == nullptr)
        return QLCODE_NULL_POINTER;
    if (kind != kKindExifTiff && kind != kKindExifTiff16)
        return QLCODE_BAD_ARGUMENT;
    ExifTiffInfo* info = NewInfo(kind, description->view.width, description->view.height,
                                 description->view.xResolution, description->view.yResolution);
    if (info != nullptr) {
        const size_t length = strnlen(description->view.modelName, sizeof description->view.modelName - 1);
        std::memcpy(info->tags.model, description->view.modelName, length);
    }
    return Publish(info, handle);
}

}  // namespace

PANOQUILT_EXPORT int32_t QLCode_CreateExifTiffInfoObject(uint16_t kind, qllStream* source, uintptr_t* handle)
{
    if (source == nullptr || handle == nullptr)
        return QLCODE_NULL_POINTER;
    if (kind != kKindExifTiff && kind != kKindExifTiff16)
        return QLCODE_BAD_ARGUMENT;
    std::vector<uint8_t> file;
    if (int32_t status = qlcodec::ReadWholeStream(source, file); status != 0)
        return status;
    qlcodec::ImageDescription description;
    TiffTags tags{};
    bool withTags = false;
    if (qlcodec::LooksLikeTiff(file) && qlcodec::DescribeTiff(file, description) == 0)
        withTags = qlcodec::ReadTiffTags(file, tags) == 0;
    else if (!qlcodec::LooksLikeJpeg(file) || qlcodec::DescribeJpeg(file, description) != 0)
        description = qlcodec::ImageDescription{};
    ExifTiffInfo* info =
        NewInfo(kind, description.width, description.height, description.xResolution, description.yResolution);
    if (info != nullptr && withTags)
        info->tags = tags;
    return Publish(info, handle);
}

PANOQUILT_EXPORT int32_t QLCode_CreateExifTiffInfoObjectFromFcmProps(uint16_t kind,
                                                                     const qlBaseFullViewProperties* description,
                                                                     uintptr_t* handle)
{
    return FromDescription(kind, description, handle);
}

// The two words, the id list and the source description name properties this codec does not
// store; the info object takes the description's size, resolution and model.
PANOQUILT_EXPORT int32_t QLCode_CreateExifTiffInfoObjectFromFcmPropsEx(uint16_t kind,
                                                                       const qlBaseFullViewProperties* description,
                                                                       uintptr_t, uintptr_t, const void*, uint32_t,
                                                                       uintptr_t* handle, const void*)
{
    return FromDescription(kind, description, handle);
}

PANOQUILT_EXPORT int32_t QLCode_FreeExifTiffInfoObject(uintptr_t info)
{
    delete reinterpret_cast<ExifTiffInfo*>(info);
    return 0;
}

// Rows of 8-bit RGB go in through QLCode_TransferData; QLCode_Close finishes the file.
PANOQUILT_EXPORT int32_t QLCode_ExifTiffWriterOpen(qllStream* output, uintptr_t, uintptr_t infoHandle,
                                                   const void* block, const void*, uintptr_t* handle)
{
    const auto* info = reinterpret_cast<const ExifTiffInfo*>(infoHandle);
    if (output == nullptr || info == nullptr || handle == nullptr)
        return QLCODE_NULL_POINTER;
    *handle = 0;
    if (info->words[4] != 8 && info->words[4] != 16)
        return QLCODE_UNSUPPORTED;
    const TiffTags& tags = block != nullptr ? *static_cast<const TiffTags*>(block) : info->tags;
    const uint32_t width = info->words[2];
    const uint32_t height = info->words[3];
    if (width == 0 || height == 0)
        return QLCODE_BAD_ARGUMENT;
    return qlcodec::OpenTiffWriter(output, width, height, info->words[5], info->words[6], tags,
                                   static_cast<uint8_t>(info->words[4]), handle);
}

#endif

PANOQUILT_EXPORT int32_t QLCode_GetExifTiffThumbnailRaw(qllStream* source, qllStream* pixels, int32_t* width,
                                                        int32_t* height)
{
    if (source == nullptr || pixels == nullptr || width == nullptr || height == nullptr)
        return QLCODE_NULL_POINTER;
    *width = 0;
    *height = 0;
    std::vector<uint8_t> file;
    if (int32_t status = qlcodec::ReadWholeStream(source, file); status != 0)
        return status;
    qlcodec::RgbRows rows;
    if (int32_t status = qlcodec::DecodeTiffThumbnail(file, rows); status != 0)
        return status;
    if (int32_t status = qlcodec::WriteWholeStream(pixels, rows.rgb); status != 0)
        return status;
    *width = static_cast<int32_t>(rows.width);
    *height = static_cast<int32_t>(rows.height);
    return 0;
}
