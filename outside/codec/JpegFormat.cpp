// JPEG through libjpeg-turbo. libjpeg reports failures by a long jump, so every function keeps
// the objects that need destruction outside the jump's reach.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

#include "CodecFormats.h"
#include "image/JpegLibParts.h"
#include "qlCodec.h"

namespace qlcodec {

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    bool truncated;
};

void onError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Warnings of damaged data still give a picture; only a file that ends early is no picture.
void onMessage(j_common_ptr info, int level)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        errors->truncated = true;
}

void initErrors(ErrorManager& errors, jpeg_error_mgr*& slot)
{
    slot = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.emit_message = onMessage;
    errors.truncated = false;
}

void fillDescription(const jpeg_decompress_struct& info, ImageDescription& out)
{
    out.width = info.image_width;
    out.height = info.image_height;
    out.kind = 2;
    out.bitsPerSample = static_cast<uint8_t>(info.data_precision);
    out.components = static_cast<uint8_t>(info.num_components);
    const bool perInch = info.saw_JFIF_marker && info.density_unit == 1 && info.X_density != 0 && info.Y_density != 0;
    out.xResolution = perInch ? info.X_density : 180;
    out.yResolution = perInch ? info.Y_density : 180;
}

bool unsupportedColour(const jpeg_decompress_struct& info)
{
    return info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
}

// A frame header patched to a large size is found out by the file's length, and a picture too
// large for the memory there is by its size, both before any row is allocated or decoded.
int32_t frameFits(const jpeg_decompress_struct& info, size_t fileBytes)
{
    if (fileBytes < platform::LeastCodedBytes(info))
        return QLCODE_DAMAGED;
    return CheckDecodedSize(info.image_width, info.image_height);
}

// Reads the header of a JPEG in memory and hands it, with the error manager, to `use` before the
// decompressor is let go; libjpeg's error on the way is a damaged file. `use` keeps no object that
// a jump out of it would leave undestroyed.
template <typename Use>
int32_t withJpegHeader(const std::vector<uint8_t>& file, Use use)
{
    if (!LooksLikeJpeg(file))
        return QLCODE_UNSUPPORTED;
    jpeg_decompress_struct info;
    ErrorManager errors;
    initErrors(errors, info.err);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return QLCODE_DAMAGED;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    const int32_t status = use(info, errors);
    jpeg_destroy_decompress(&info);
    return status;
}

}  // namespace

int32_t CheckJpegFrame(const std::vector<uint8_t>& file)
{
    return withJpegHeader(file, [&](const jpeg_decompress_struct& info, const ErrorManager&) {
        return frameFits(info, file.size());
    });
}

bool LooksLikeJpeg(const std::vector<uint8_t>& file)
{
    return file.size() >= 3 && file[0] == 0xFF && file[1] == 0xD8 && file[2] == 0xFF;
}

int32_t DescribeJpeg(const std::vector<uint8_t>& file, ImageDescription& out)
{
    return withJpegHeader(file, [&](const jpeg_decompress_struct& info, const ErrorManager&) -> int32_t {
        fillDescription(info, out);
        if (unsupportedColour(info))
            return QLCODE_UNSUPPORTED;
        return out.width > kLongestSide || out.height > kLongestSide ? QLCODE_TOO_LARGE : 0;
    });
}

int32_t DecodeJpeg(const std::vector<uint8_t>& file, RgbRows& out)
{
    ImageDescription description;
    if (int32_t status = DescribeJpeg(file, description); status != 0)
        return status;
    return withJpegHeader(file, [&](jpeg_decompress_struct& info, const ErrorManager& errors) -> int32_t {
        if (int32_t status = frameFits(info, file.size()); status != 0)
            return status;
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        out.width = info.output_width;
        out.height = info.output_height;
        try {
            out.rgb.assign(size_t{out.width} * out.height * 3, 0);
        } catch (const std::bad_alloc&) {
            return QLCODE_NO_MEMORY;
        }
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = out.rgb.data() + size_t{info.output_scanline} * out.width * 3;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        return errors.truncated ? QLCODE_DAMAGED : 0;
    });
}

int32_t EncodeJpeg(const RgbRows& rows, int quality, uint16_t xResolution, uint16_t yResolution,
                   std::vector<uint8_t>& file)
{
    if (rows.width == 0 || rows.height == 0 || rows.width > kLongestSide || rows.height > kLongestSide ||
        rows.rgb.size() != size_t{rows.width} * rows.height * 3)
        return QLCODE_BAD_ARGUMENT;
    jpeg_compress_struct info;
    ErrorManager errors;
    initErrors(errors, info.err);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return QLCODE_DAMAGED;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = rows.width;
    info.image_height = rows.height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
    if (xResolution != 0 && yResolution != 0) {
        info.density_unit = 1;
        info.X_density = xResolution;
        info.Y_density = yResolution;
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rows.rgb.data() + size_t{info.next_scanline} * rows.width * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    int32_t result = 0;
    try {
        file.assign(buffer, buffer + size);
    } catch (const std::bad_alloc&) {
        result = QLCODE_NO_MEMORY;
    }
    std::free(buffer);
    return result;
}

}  // namespace qlcodec
