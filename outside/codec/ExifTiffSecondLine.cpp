// The Exif-TIFF info objects of the second line's codec: the writer's size and sample depth in
// 16-bit fields at bytes 2, 4 and 6, the camera model id at byte 2070 and the descriptive tags
// at byte 2082, which callers hand to the writer as their own block. The source of an info
// object may be a TIFF (its tags come along) or a JPEG.
#include <cstddef>
#include <cstring>
#include <new>

#include "CodecFormats.h"
#include "CodecHandles.h"
#include "CodecStreams.h"
#include "bundle/BundleExport.h"
#define QLCODEC_SECOND_LINE_FORMS
#include "qlCodec.h"

namespace {

using qlcodec::TiffTags;

#pragma pack(push, 1)
// Packed, because callers reach into it by byte offset: six 16-bit fields take 12 bytes, 2058
// reserved bytes lead to the model id at 2070, and its 4 bytes plus 8 more lead to the tags at
// 2082.
struct SecondLineInfo {
    uint16_t kind;
    uint16_t width;
    uint16_t height;
    uint16_t bitsPerSample;
    uint16_t xResolution;
    uint16_t yResolution;
    uint8_t reserved[2058];
    uint32_t modelId;
    uint8_t reserved2[8];
    TiffTags tags;
};
#pragma pack(pop)
static_assert(offsetof(SecondLineInfo, modelId) == 2070 && offsetof(SecondLineInfo, tags) == 2082);

// Allocates a zeroed info object, so the model id and all text tags start empty. The caller owns
// it and gives it back through QLCode_FreeExifTiffInfoObject. On failure the out value is not
// written.
int32_t NewInfo(uint16_t kind, uint32_t width, uint32_t height, uint16_t x, uint16_t y, uintptr_t* out)
{
    if (out == nullptr)
        return QLCODE_NULL_POINTER;
    if (kind != 3 && kind != 8 && kind != 9)
        return QLCODE_BAD_ARGUMENT;
    auto* info = new (std::nothrow) SecondLineInfo{};
    if (info == nullptr)
        return QLCODE_NO_MEMORY;
    info->kind = kind;
    info->width = uint16_t(width);
    info->height = uint16_t(height);
    info->bitsPerSample = kind == 9 ? 16 : 8;
    // A resolution of zero becomes 72 on each axis separately: 0 x 300 is stored as 72 x 300.
    info->xResolution = x != 0 ? x : 72;
    info->yResolution = y != 0 ? y : 72;
    // Orientation 1 is TIFF's upright picture, first row at the top and first column at the left.
    info->tags.orientation = 1;
    *out = reinterpret_cast<uintptr_t>(info);
    return 0;
}

// Mode 8 is stored as kind 3, whereas an info object made from a stream keeps kind 8; both have
// 8-bit samples. Of the tags only the model is taken from the description.
int32_t FromDescription(uint8_t mode, const qlBaseFullViewProperties* d, uintptr_t* out)
{
    if (d == nullptr)
        return QLCODE_NULL_POINTER;
    const int32_t status = NewInfo(mode == 8 ? 3 : mode, d->view.width, d->view.height, d->view.xResolution,
                                   d->view.yResolution, out);
    if (status == 0) {
        auto* info = reinterpret_cast<SecondLineInfo*>(*out);
        std::memcpy(info->tags.model, d->view.modelName, strnlen(d->view.modelName, sizeof d->view.modelName));
    }
    return status;
}

}  // namespace

// The source is tried as a TIFF first and as a JPEG only if that fails, so for a file that is
// neither the caller sees the JPEG status. The kind is checked last, in NewInfo, after the stream
// has been read and closed.
PANOQUILT_EXPORT int32_t QLCode_CreateExifTiffInfoObject(uint16_t kind, qllStream* source, uintptr_t* out)
{
    if (source == nullptr || out == nullptr)
        return QLCODE_NULL_POINTER;
    std::vector<uint8_t> file;
    if (int32_t status = qlcodec::ReadWholeStream(source, file); status != 0)
        return status;
    qlcodec::ImageDescription description;
    TiffTags tags{};
    bool tiff = qlcodec::DescribeTiff(file, description) == 0;
    if (!tiff)
        if (int32_t status = qlcodec::DescribeJpeg(file, description); status != 0)
            return status;
    // The status is not looked at: a TIFF whose tags cannot be read still gives an info object
    // with its size and resolution.
    if (tiff)
        qlcodec::ReadTiffTags(file, tags);
    const int32_t status = NewInfo(kind, description.width, description.height, description.xResolution,
                                   description.yResolution, out);
    // Replaces the whole block, including the orientation NewInfo has set. A JPEG source keeps
    // NewInfo's defaults.
    if (status == 0 && tiff)
        reinterpret_cast<SecondLineInfo*>(*out)->tags = tags;
    return status;
}

// The picture, shooting and property records and the option are not stored by this codec.
PANOQUILT_EXPORT int32_t QLCode_CreateExifTiffInfoObjectFromFcmProps(uint8_t mode, const qlBaseFullViewProperties* d,
                                                                     const qlBasePictureProperties*,
                                                                     const qlBaseShootingProperties*,
                                                                     qlRuntimeTypeProperty* const*, uint16_t,
                                                                     uintptr_t* out)
{
    return FromDescription(mode, d, out);
}

// Same result as the plain form; the extra last pointer is ignored.
PANOQUILT_EXPORT int32_t QLCode_CreateExifTiffInfoObjectFromFcmPropsEx(uint8_t mode, const qlBaseFullViewProperties* d,
                                                                       const qlBasePictureProperties*,
                                                                       const qlBaseShootingProperties*,
                                                                       qlRuntimeTypeProperty* const*, uint16_t,
                                                                       uintptr_t* out, const void*)
{
    return FromDescription(mode, d, out);
}

// Takes only values from the create functions, each once, as there is no list of live info objects
// to check against; zero does nothing. The writer copies size, resolution and tags when it opens,
// so the info object may be freed before the writer is closed.
PANOQUILT_EXPORT int32_t QLCode_FreeExifTiffInfoObject(uintptr_t info)
{
    delete reinterpret_cast<SecondLineInfo*>(info);
    return 0;
}

// options: {1, width, height, 8} of the rows that will come, or null for the info object's size.
PANOQUILT_EXPORT int32_t QLCode_ExifTiffWriterOpen(qllStream* output, uint32_t, uintptr_t infoHandle, const void* block,
                                                   const uint16_t* options, uintptr_t* writer)
{
    const auto* info = reinterpret_cast<const SecondLineInfo*>(infoHandle);
    if (output == nullptr || info == nullptr || writer == nullptr)
        return QLCODE_NULL_POINTER;
    *writer = 0;
    if (info->bitsPerSample != 8 && info->bitsPerSample != 16)
        return QLCODE_UNSUPPORTED;
    // A caller's block replaces the info object's tags entirely, with no merging of single fields,
    // and must hold a full TiffTags.
    const TiffTags& tags = block != nullptr ? *static_cast<const TiffTags*>(block) : info->tags;
    // Only the size is taken from the options; the sample depth still comes from the info object.
    // For an info object of 6000 x 4000 and options {1, 3000, 2000, 8}, the writer expects 2000
    // rows of 3000 pixels.
    const uint32_t width = options != nullptr ? options[1] : info->width;
    const uint32_t height = options != nullptr ? options[2] : info->height;
    if (width == 0 || height == 0)
        return QLCODE_BAD_ARGUMENT;
    return qlcodec::OpenTiffWriter(output, width, height, info->xResolution, info->yResolution, tags,
                                   uint8_t(info->bitsPerSample), writer);
}
