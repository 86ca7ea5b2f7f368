#include "image/JpegFormat.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <jpeglib.h>
#include <jerror.h>

#include "image/DecodeLimit.h"
#include "image/JpegLibParts.h"
#include "image/Orientation.h"
#include "image/RgbImageSink.h"

namespace platform {

namespace {

void OnError(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    info->err->format_message(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// libjpeg only warns of a truncated or damaged stream and fills in grey; a picture like
// that must not pass as sound; the decode stops at the first such warning, so that a
// truncated file fails before the rest of its picture is made up.
void OnMessage(j_common_ptr info, int level)
{
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    if (level < 0 && !errors->damaged) {
        errors->damaged = true;
        info->err->format_message(info, errors->message);
        if (info->is_decompressor)
            std::longjmp(errors->jump, 1);
    }
}

}  // namespace

// What a reader of the failure is told: a file cut short is said to be so in plain words, any
// other damage with the codec's own description of it.
std::string JpegDecodeFailure(const JpegErrors& errors)
{
    const int code = errors.base.msg_code;
    if (code == JWRN_JPEG_EOF || code == JERR_INPUT_EOF || code == JERR_INPUT_EMPTY)
        return "is truncated: its data end before its picture does";
    return std::string("is damaged: ") + errors.message;
}

void InitJpegErrors(JpegErrors& errors, jpeg_error_mgr*& slot)
{
    slot = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.emit_message = OnMessage;
    errors.damaged = false;
    errors.message[0] = 0;
}

void SetJpegEncoderDefaults(jpeg_compress_struct& info, int width, int height, int quality)
{
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
}

ImageStatus CheckJpegWritable(int width, int height, const WriteOptions& options)
{
    if (width <= 0 || height <= 0)
        return ImageStatus::Fail(ImageCode::Unsupported, "the picture is empty");
    for (const JpegSegment& segment : options.jpegSegments) {
        bool app = segment.marker >= 0xE0 && segment.marker <= 0xEF;
        // A segment's length field is 16 bits and counts itself.
        if ((!app && segment.marker != 0xFE) || segment.payload.size() > 65533)
            return ImageStatus::Fail(ImageCode::Unsupported, "a JPEG segment cannot be written");
    }
    return CheckFormatLimits(ImageFormat::Jpeg, width, height);
}

namespace {

int OrientationOf(jpeg_decompress_struct& info)
{
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1)
            if (int o = ExifOrientation(m->data, m->data_length); o != 1)
                return o;
    return 1;
}

// Adobe's writers store CMYK inverted (255 is no ink) and say so in their APP14 segment;
// others store ink amounts. Either way the colour is the paper's white under the ink.
void CmykToBgr(const uint8_t* cmyk, int width, bool inverted, uint8_t* bgr)
{
    for (int x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted)
            c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        bgr[0] = uint8_t((y * k + 127) / 255);
        bgr[1] = uint8_t((m * k + 127) / 255);
        bgr[2] = uint8_t((c * k + 127) / 255);
    }
}

// Shared by the file and the memory writer; the destination is set by the caller. False
// when the source could not give every row, and then the stream is left unfinished.
bool Compress(jpeg_compress_struct& info, RowSource& rows, const WriteOptions& options)
{
    SetJpegEncoderDefaults(info, rows.Width(), rows.Height(), options.jpegQuality);
    jpeg_start_compress(&info, TRUE);
    for (const JpegSegment& segment : options.jpegSegments)
        jpeg_write_marker(&info, segment.marker, segment.payload.data(),
                          unsigned(segment.payload.size()));
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rows.Row(int(info.next_scanline)));
        if (!row)
            return false;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

ImageStatus CheckWritable(const RgbImage& image, const WriteOptions& options)
{
    if (image.empty() || image.bgr.size() != size_t(image.width) * image.height * 3)
        return ImageStatus::Fail(ImageCode::Unsupported, "the picture is empty");
    return CheckJpegWritable(image.width, image.height, options);
}

}  // namespace

uint64_t ReadJpegFileHeader(jpeg_decompress_struct& info, FILE* file)
{
    jpeg_stdio_src(&info, file);
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    struct stat fileInfo;
    return fstat(fileno(file), &fileInfo) == 0 ? uint64_t(fileInfo.st_size) : UINT64_MAX;
}

ImageStatus PrepareJpegDecode(jpeg_decompress_struct& info, uint64_t fileBytes, ImageFile& facts, bool* cmyk)
{
    *cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    if (!*cmyk && info.num_components != 1 && info.num_components != 3)
        return ImageStatus::Fail(ImageCode::Unsupported, "is a JPEG of " + std::to_string(info.num_components) +
                                                             " colour components, which is not read");
    // A frame header patched to a large size is found out by the file's length, before
    // any row is made.
    if (fileBytes < LeastCodedBytes(info))
        return ImageStatus::Fail(ImageCode::Damaged, "is truncated: its data are too short for the " +
                                                         std::to_string(info.image_width) + " x " +
                                                         std::to_string(info.image_height) + " pixels it declares");
    // The decoder's own buffers are small beside the picture; a CMYK one adds a row.
    if (ImageStatus fits = CheckDecodedSize(info.image_width, info.image_height); !fits.ok())
        return fits;
    facts.format = ImageFormat::Jpeg;
    facts.orientation = OrientationOf(info);
    bool grey = info.num_components == 1;
    facts.depth = *cmyk ? SourceDepth{32, 8, 4, false, false} : SourceDepth{grey ? 8 : 24, 8, grey ? 1 : 3, false, false};
    // libjpeg turns YCCK into CMYK but no further: the last step to colour is ours.
    info.out_color_space = *cmyk ? JCS_CMYK : JCS_EXT_BGR;
    return ImageStatus::Ok();
}

ImageStatus ReadJpegRows(const std::string& path, RowSink& sink, ImageFile& facts)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return ImageStatus::Fail(ImageCode::CannotOpen, "cannot be opened");
    jpeg_decompress_struct info;
    JpegErrors errors;
    InitJpegErrors(errors, info.err);
    std::vector<uint8_t> cmykRow;  // declared before the jump point, so that it is freed on every road
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        return ImageStatus::Fail(ImageCode::Damaged, JpegDecodeFailure(errors));
    }
    jpeg_create_decompress(&info);
    const uint64_t fileBytes = ReadJpegFileHeader(info, file);
    bool cmyk = false;
    if (ImageStatus decodable = PrepareJpegDecode(info, fileBytes, facts, &cmyk); !decodable.ok()) {
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        return decodable;
    }
    const bool inverted = info.saw_Adobe_marker;
    jpeg_start_decompress(&info);
    bool started = true;
    try {
        if (cmyk)
            cmykRow.resize(size_t(info.output_width) * 4);
    } catch (const std::bad_alloc&) {
        started = false;
    }
    if (!started || !sink.Start(int(info.output_width), int(info.output_height))) {
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        return ImageStatus::Fail(ImageCode::NoMemory, "is too large for the memory there is");
    }
    while (info.output_scanline < info.output_height) {
        int y = int(info.output_scanline);
        JSAMPROW row = cmyk ? cmykRow.data() : sink.Row(y);
        jpeg_read_scanlines(&info, &row, 1);
        if (cmyk)
            CmykToBgr(cmykRow.data(), int(info.output_width), inverted, sink.Row(y));
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    if (errors.damaged)
        return ImageStatus::Fail(ImageCode::Damaged, JpegDecodeFailure(errors));
    return ImageStatus::Ok();
}

bool ReadJpegSize(const std::string& path, int* width, int* height)
{
    // Not a regular file is no JPEG to measure: a named pipe would block the open until a
    // writer came.
    FILE* file = OpenRegularFile(path);
    if (!file)
        return false;
    jpeg_decompress_struct info;
    JpegErrors errors;
    InitJpegErrors(errors, info.err);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    *width = int(info.image_width);
    *height = int(info.image_height);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return true;
}

ImageStatus ReadJpeg(const std::string& path, ImageFile& out, const ReadOptions& options)
{
    RgbImageSink sink(out.pixels);
    ImageStatus read = ReadJpegRows(path, sink, out);
    if (!read.ok()) {
        out.pixels = RgbImage();
        return read;
    }
    if (options.applyOrientation)
        out.pixels = ApplyOrientation(out.pixels, out.orientation);
    return ImageStatus::Ok();
}

ImageStatus WriteJpegRows(const std::string& path, RowSource& rows, const WriteOptions& options)
{
    if (ImageStatus checked = CheckJpegWritable(rows.Width(), rows.Height(), options); !checked.ok())
        return checked;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return ImageStatus::Fail(ImageCode::CannotOpen, "cannot be created");
    jpeg_compress_struct info;
    JpegErrors errors;
    InitJpegErrors(errors, info.err);
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::fclose(file);
        return ImageStatus::Fail(ImageCode::WriteFailed, errors.message);
    }
    errno = 0;
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    bool complete = Compress(info, rows, options);
    jpeg_destroy_compress(&info);
    bool ok = complete && !std::ferror(file) && std::fflush(file) == 0;
    int error = errno;
    if (std::fclose(file) != 0 || !ok)
        return ImageStatus::Fail(ImageCode::WriteFailed,
                                 complete ? "could not be written completely" : "a row of the picture could not be had",
                                 error ? error : errno);
    return ImageStatus::Ok();
}

ImageStatus WriteJpeg(const std::string& path, const RgbImage& image, const WriteOptions& options)
{
    if (ImageStatus checked = CheckWritable(image, options); !checked.ok())
        return checked;
    RgbImageSource rows(image);
    return WriteJpegRows(path, rows, options);
}

ImageStatus EncodeJpeg(const RgbImage& image, const WriteOptions& options, std::vector<uint8_t>& out)
{
    if (ImageStatus checked = CheckWritable(image, options); !checked.ok())
        return checked;
    jpeg_compress_struct info;
    JpegErrors errors;
    InitJpegErrors(errors, info.err);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return ImageStatus::Fail(ImageCode::WriteFailed, errors.message);
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    RgbImageSource rows(image);
    Compress(info, rows, options);
    jpeg_destroy_compress(&info);
    out.assign(buffer, buffer + size);
    std::free(buffer);
    return ImageStatus::Ok();
}

}  // namespace platform
