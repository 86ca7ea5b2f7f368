/*
 * Decodes JPEG files row by row into a sink and encodes them row by row from a source; the Image
 * overloads wrap an image as one or the other. A fatal libjpeg error jumps from the callback back
 * to the setjmp in the reader or writer, which releases the codec and the file and returns false.
 * Rows are blue-green-red in both directions.
 */
#include "JpegIo.h"

#include <csetjmp>
#include <cstdio>
#include <new>

#include <jpeglib.h>

namespace qlstitch {

namespace {

struct ErrorManager {
    // Must stay the first member: the callbacks get a pointer to this base and cast it back to the
    // whole ErrorManager.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool damaged;
};

// libjpeg requires that error_exit does not return. The text is formatted before the jump, while
// the codec that holds its parameters still exists.
void OnError(j_common_ptr info)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    info->err->format_message(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// libjpeg only warns of a truncated or damaged stream and fills in grey; a photo
// like that must not be stitched.
void OnMessage(j_common_ptr info, int level)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    // Negative levels are warnings, the others trace output, which is dropped. The first warning's
    // text is kept.
    if (level < 0 && !errors->damaged) {
        errors->damaged = true;
        info->err->format_message(info, errors->message);
    }
}

}  // namespace

bool ReadJpeg(const std::string& path, RowSink& sink, std::string& reason, bool* unsupported)
{
    *unsupported = false;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        reason = "cannot be opened";
        return false;
    }
    jpeg_decompress_struct info;
    ErrorManager errors;
    // Fills in the default handlers, so the two replacements have to come after it.
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.emit_message = OnMessage;
    errors.damaged = false;
    errors.message[0] = 0;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        reason = errors.message;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // libjpeg has no conversion from these to BGR; left to the decoder, they would end as an
    // ordinary read error without *unsupported.
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        *unsupported = true;
        reason = "is a CMYK JPEG";
        return false;
    }
    // Reading the header sets a default here, and starting the decoder fixes the choice, so it
    // belongs between the two.
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    if (!sink.Start(int(info.output_width), int(info.output_height))) {
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        throw std::bad_alloc();
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = sink.Row(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    // Known only after the last row, so the sink has by then been given the whole picture, filler
    // included.
    if (errors.damaged) {
        reason = errors.message;
        return false;
    }
    return true;
}

bool ReadJpeg(const std::string& path, Image& image, std::string& reason, bool* unsupported)
{
    ImageSink sink(image);
    return ReadJpeg(path, sink, reason, unsupported);
}

bool WriteJpeg(const std::string& path, const Image& image, int quality,
               const std::vector<unsigned char>& exif)
{
    ImageSource rows(image);
    return WriteJpeg(path, rows, quality, exif);
}

bool WriteJpeg(const std::string& path, RowSource& rows, int quality,
               const std::vector<unsigned char>& exif)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    jpeg_compress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.damaged = false;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::fclose(file);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(rows.Width());
    info.image_height = JDIMENSION(rows.Height());
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    // The defaults depend on the input colour space set above, and they reset the quality, which
    // is therefore set afterwards.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    // libjpeg takes extra markers only between the start and the first row.
    if (!exif.empty())
        jpeg_write_marker(&info, JPEG_APP0 + 1, exif.data(), unsigned(exif.size()));
    bool complete = true;
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rows.Row(int(info.next_scanline)));
        if (!row) {
            complete = false;
            break;
        }
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Finishing with rows still missing is itself a libjpeg error.
    if (complete)
        jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    bool ok = complete && !std::ferror(file);
    // Closing flushes the last buffered bytes, so a full disk may show only here; fclose stands
    // first so that it runs even when ok is false.
    return std::fclose(file) == 0 && ok;
}

}  // namespace qlstitch
