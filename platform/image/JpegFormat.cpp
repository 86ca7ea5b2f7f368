#include "image/JpegFormat.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <jpeglib.h>

#include "image/Orientation.h"

namespace platform {

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool damaged;
};

void OnError(j_common_ptr info)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    info->err->format_message(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// libjpeg only warns of a truncated or damaged stream and fills in grey; a picture like
// that must not pass as sound.
void OnMessage(j_common_ptr info, int level)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    if (level < 0 && !errors->damaged) {
        errors->damaged = true;
        info->err->format_message(info, errors->message);
    }
}

void InitErrors(ErrorManager& errors, jpeg_error_mgr*& slot)
{
    slot = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.emit_message = OnMessage;
    errors.damaged = false;
    errors.message[0] = 0;
}

int OrientationOf(jpeg_decompress_struct& info)
{
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1)
            if (int o = ExifOrientation(m->data, m->data_length); o != 1)
                return o;
    return 1;
}

// Shared by the file and the memory writer; the destination is set by the caller.
bool Compress(jpeg_compress_struct& info, const RgbImage& image, const WriteOptions& options)
{
    info.image_width = JDIMENSION(image.width);
    info.image_height = JDIMENSION(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    int quality = options.jpegQuality < 1 ? 1 : options.jpegQuality > 100 ? 100 : options.jpegQuality;
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    for (const JpegSegment& segment : options.jpegSegments)
        jpeg_write_marker(&info, segment.marker, segment.payload.data(),
                          unsigned(segment.payload.size()));
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.row(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

ImageStatus CheckWritable(const RgbImage& image, const WriteOptions& options)
{
    if (image.empty() || image.bgr.size() != size_t(image.width) * image.height * 3)
        return ImageStatus::Fail(ImageCode::Unsupported, "the picture is empty");
    for (const JpegSegment& segment : options.jpegSegments) {
        bool app = segment.marker >= 0xE0 && segment.marker <= 0xEF;
        // A segment's length field is 16 bits and counts itself.
        if ((!app && segment.marker != 0xFE) || segment.payload.size() > 65533)
            return ImageStatus::Fail(ImageCode::Unsupported, "a JPEG segment cannot be written");
    }
    return CheckFormatLimits(ImageFormat::Jpeg, image.width, image.height);
}

}  // namespace

ImageStatus ReadJpeg(const std::string& path, ImageFile& out, const ReadOptions& options)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return ImageStatus::Fail(ImageCode::CannotOpen, "cannot be opened");
    jpeg_decompress_struct info;
    ErrorManager errors;
    InitErrors(errors, info.err);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        out.pixels = RgbImage();
        return ImageStatus::Fail(ImageCode::Damaged, errors.message);
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        return ImageStatus::Fail(ImageCode::Unsupported, "is a CMYK JPEG");
    }
    if (uint64_t(info.image_width) * info.image_height > kMaxImagePixels) {
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        return ImageStatus::Fail(ImageCode::TooLarge, "is too large to be read");
    }
    out.format = ImageFormat::Jpeg;
    out.orientation = OrientationOf(info);
    bool grey = info.num_components == 1;
    out.depth = SourceDepth{grey ? 8 : 24, 8, grey ? 1 : 3, false, false};
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    try {
        out.pixels.Resize(int(info.output_width), int(info.output_height));
    } catch (const std::bad_alloc&) {
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        return ImageStatus::Fail(ImageCode::TooLarge, "is too large for the memory there is");
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.pixels.row(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    if (errors.damaged) {
        out.pixels = RgbImage();
        return ImageStatus::Fail(ImageCode::Damaged, errors.message);
    }
    if (options.applyOrientation)
        out.pixels = ApplyOrientation(out.pixels, out.orientation);
    return ImageStatus::Ok();
}

ImageStatus WriteJpeg(const std::string& path, const RgbImage& image, const WriteOptions& options)
{
    if (ImageStatus checked = CheckWritable(image, options); !checked.ok())
        return checked;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return ImageStatus::Fail(ImageCode::CannotOpen, "cannot be created");
    jpeg_compress_struct info;
    ErrorManager errors;
    InitErrors(errors, info.err);
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::fclose(file);
        return ImageStatus::Fail(ImageCode::WriteFailed, errors.message);
    }
    errno = 0;
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    Compress(info, image, options);
    jpeg_destroy_compress(&info);
    bool ok = !std::ferror(file) && std::fflush(file) == 0;
    int error = errno;
    if (std::fclose(file) != 0 || !ok)
        return ImageStatus::Fail(ImageCode::WriteFailed, "could not be written completely", error ? error : errno);
    return ImageStatus::Ok();
}

ImageStatus EncodeJpeg(const RgbImage& image, const WriteOptions& options, std::vector<uint8_t>& out)
{
    if (ImageStatus checked = CheckWritable(image, options); !checked.ok())
        return checked;
    jpeg_compress_struct info;
    ErrorManager errors;
    InitErrors(errors, info.err);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return ImageStatus::Fail(ImageCode::WriteFailed, errors.message);
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    Compress(info, image, options);
    jpeg_destroy_compress(&info);
    out.assign(buffer, buffer + size);
    std::free(buffer);
    return ImageStatus::Ok();
}

}  // namespace platform
