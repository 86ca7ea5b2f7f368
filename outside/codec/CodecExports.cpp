// The codec's exports, compiled into each of its two bundles.
#include <algorithm>
#include <new>

#include "CodecFormats.h"
#include "CodecHandles.h"
#include "CodecStreams.h"
#include "bundle/BundleExport.h"
#include "qlCodec.h"

namespace {

using qlcodec::RgbRows;

// Reads the described picture's rows from a pixel stream. The rows are taken piece by piece as
// the stream delivers them, so that a description larger than the stream holds ends at the
// stream's end instead of on memory for the whole described picture.
int32_t readPixels(qllStream* pixels, const qlBaseFullViewProperties* description, RgbRows& rows)
{
    if (pixels == nullptr || description == nullptr)
        return QLCODE_NULL_POINTER;
    rows.width = description->view.width;
    rows.height = description->view.height;
    if (rows.width == 0 || rows.height == 0)
        return QLCODE_BAD_ARGUMENT;
    if (int32_t fits = qlcodec::CheckDecodedSize(rows.width, rows.height); fits != 0)
        return fits;
    if (int32_t status = qlcodec::OpenStream(pixels, QLL_OPEN_READ); status != 0)
        return status;
    constexpr uint64_t kPiece = 1u << 20;
    const uint64_t total = uint64_t{rows.width} * rows.height * 3;
    int32_t status = 0;
    try {
        for (uint64_t done = 0; done < total && status == 0; done = rows.rgb.size()) {
            const uint32_t piece = static_cast<uint32_t>(std::min(kPiece, total - done));
            rows.rgb.resize(done + piece);
            status = qlcodec::ReadExactly(pixels, rows.rgb.data() + done, piece);
        }
    } catch (const std::bad_alloc&) {
        status = QLCODE_NO_MEMORY;
    }
    const int32_t closed = qlcodec::CloseStream(pixels);
    return status != 0 ? status : closed;
}

int32_t encode(qllStream* pixels, const qlBaseFullViewProperties* description, qllStream* output,
               qlcodec::OutputFormat format, int quality)
{
    if (output == nullptr)
        return QLCODE_NULL_POINTER;
    RgbRows rows;
    if (int32_t status = readPixels(pixels, description, rows); status != 0)
        return status;
    return qlcodec::EncodeToStream(rows, format, quality, description->view.xResolution,
                                   description->view.yResolution, output);
}

}  // namespace

PANOQUILT_EXPORT int32_t QLCode_Open(qllStream* stream, uint16_t mode, qlBaseFullViewProperties* description,
                                     uint32_t, uint32_t, uint32_t, uintptr_t* handle)
{
    if (stream == nullptr || description == nullptr || handle == nullptr)
        return QLCODE_NULL_POINTER;
    *handle = 0;
    if (mode == QLCODE_READ)
        return qlcodec::OpenReader(stream, &description->view, handle);
    if (mode == QLCODE_WRITE)
        return qlcodec::OpenWriter(stream, description, handle);
    return QLCODE_BAD_ARGUMENT;
}

PANOQUILT_EXPORT int32_t QLCode_TransferData(uintptr_t handle, uint8_t* rows, uint32_t count)
{
    return qlcodec::TransferRows(handle, rows, count);
}

PANOQUILT_EXPORT int32_t QLCode_Close(uintptr_t handle)
{
    return qlcodec::CloseHandle(handle);
}

PANOQUILT_EXPORT int32_t QLCode_DecodeView(qllStream* image, qllStream* pixels, uint32_t, uint32_t, uint32_t)
{
    if (image == nullptr || pixels == nullptr)
        return QLCODE_NULL_POINTER;
    RgbRows rows;
    if (int32_t status = qlcodec::DecodeStream(image, rows); status != 0)
        return status;
    return qlcodec::WriteWholeStream(pixels, rows.rgb, rows.width * 3);
}

PANOQUILT_EXPORT int32_t QLCode_EncodeView(qllStream* pixels, const qlBaseFullViewProperties* description,
                                           qllStream* output)
{
    if (description == nullptr)
        return QLCODE_NULL_POINTER;
    return encode(pixels, description, output, qlcodec::OutputFormat::Jpeg,
                  qlcodec::QualityOfFactor(description->fileBitsPerPixel));
}

PANOQUILT_EXPORT int32_t QLCode_EncodeViewEx(qllStream* pixels, const qlBaseFullViewProperties* description,
                                             qllStream* output, const uint8_t* pixelKind)
{
    if (description == nullptr || pixelKind == nullptr)
        return QLCODE_NULL_POINTER;
    if (*pixelKind != QLCODE_RGB24)
        return QLCODE_UNSUPPORTED;
    return encode(pixels, description, output, qlcodec::FormatOfKind(description->view.imageKind),
                  qlcodec::QualityOfFactor(description->fileBitsPerPixel));
}

PANOQUILT_EXPORT int32_t QLCode_EncodeView_with_Q(qllStream* pixels, const qlBaseFullViewProperties* description,
                                                  qllStream* output, int32_t quality)
{
    if (quality < 1 || quality > 100)
        return QLCODE_BAD_ARGUMENT;
    return encode(pixels, description, output, qlcodec::OutputFormat::Jpeg, quality);
}

// Encodes as EncodeView does; the JPEG always starts with a JFIF segment. The option is unused.
PANOQUILT_EXPORT int32_t QLCode_EncodeView_WithJFIFOutput(qllStream* pixels,
                                                          const qlBaseFullViewProperties* description,
                                                          qllStream* output, uint32_t)
{
    return QLCode_EncodeView(pixels, description, output);
}

#ifndef CODEC_INIT_NAME
#define CODEC_INIT_NAME codecA_Init
#endif

// The codec keeps no state between calls, so starting it only says it is there.
PANOQUILT_EXPORT int32_t CODEC_INIT_NAME(void)
{
    return 0;
}

#ifdef CODEC_SECOND_LINE
// The second line's develop library starts its codec under the first line's name.
PANOQUILT_EXPORT int32_t codecA_Init(void)
{
    return CODEC_INIT_NAME();
}
#endif

// Angle codes 1, 2 and 3 turn by that many quarter turns clockwise, 0 keeps the image. Option 2
// writes the finished file with every segment of the source; option 0 a JPEG from its SOI
// without application segments, which its caller wraps in segments of its own.
PANOQUILT_EXPORT int32_t QLCode_RotateJPEG(qllStream* source, qllStream* destination, int16_t angle, int16_t option)
{
    if (source == nullptr || destination == nullptr)
        return QLCODE_NULL_POINTER;
    if (angle < 0 || angle > 3 || (option != 0 && option != 2))
        return QLCODE_BAD_ARGUMENT;
    std::vector<uint8_t> file;
    if (int32_t status = qlcodec::ReadWholeStream(source, file); status != 0)
        return status;
    std::vector<uint8_t> turned;
    if (int32_t status = qlcodec::RotateJpeg(file, angle, turned); status != 0)
        return status;
    if (option == 0) {
        if (int32_t status = qlcodec::StripApplicationSegments(turned); status != 0)
            return status;
    }
    return qlcodec::WriteWholeStream(destination, turned);
}
