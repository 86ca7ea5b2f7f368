#include "image/JpegRowsInBands.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>


#include <jpeglib.h>

#include "image/JpegFormat.h"
#include "image/JpegLibParts.h"
#include "threads/LinePool.h"

namespace platform {

namespace {

// A band's skip reads the coded data of every row above it again: bands smaller than this
// cost more in those reads than they gain.
constexpr int kLeastBandRows = 256;

struct Header {
    ImageStatus status = ImageStatus::Ok();
    bool banded = false;
    int width = 0;
    int height = 0;
};

// The header's checks, as ReadJpegRows makes them, and whether the picture can go in bands.
Header ReadHeader(FILE* file, ImageFile& facts)
{
    Header header;
    jpeg_decompress_struct info;
    JpegErrors errors;
    InitJpegErrors(errors, info.err);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        header.status = ImageStatus::Fail(ImageCode::Damaged, JpegDecodeFailure(errors));
        return header;
    }
    jpeg_create_decompress(&info);
    const uint64_t fileBytes = ReadJpegFileHeader(info, file);
    bool cmyk = false;
    header.status = PrepareJpegDecode(info, fileBytes, facts, &cmyk);
    if (header.status.ok()) {
        jpeg_calc_output_dimensions(&info);
        header.banded = !cmyk && !jpeg_has_multiple_scans(&info);
        header.width = int(info.output_width);
        header.height = int(info.output_height);
    }
    jpeg_destroy_decompress(&info);
    return header;
}

// Rows first .. first + count - 1 into the sink, read through a stream of the band's own
// (the file's pages are in the cache by then, and a copy of the file would be memory held
// as long as the decode); the last band reads on to the end of the stream, as a whole
// decode does, so that damage behind the last row is found too. Empty, or what the reader
// is told of the damage.
std::string DecodeBand(FILE* file, int first, int count, bool last, RowSink& sink)
{
    jpeg_decompress_struct info;
    JpegErrors errors;
    InitJpegErrors(errors, info.err);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return JpegDecodeFailure(errors);
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    if (first > 0)
        jpeg_skip_scanlines(&info, JDIMENSION(first));
    for (int y = first; y < first + count; ++y) {
        JSAMPROW row = sink.Row(y);
        jpeg_read_scanlines(&info, &row, 1);
    }
    if (last)
        jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return errors.damaged ? JpegDecodeFailure(errors) : std::string();
}

}  // namespace

int JpegDecodeBandRows(int height, int bands)
{
    const int most = std::max(1, std::min(bands, height / kLeastBandRows));
    const int rows = (height + most - 1) / most;
    return (rows + 15) / 16 * 16;
}

ImageStatus ReadJpegRowsInBands(const std::string& path, RowSink& sink, ImageFile& facts, int bands)
{
    if (bands <= 1)
        return ReadJpegRows(path, sink, facts);
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return ReadJpegRows(path, sink, facts);
    const Header header = ReadHeader(file, facts);
    std::fclose(file);
    if (!header.status.ok())
        return header.status;
    const int rows = JpegDecodeBandRows(header.height, bands);
    if (!header.banded || rows >= header.height)
        return ReadJpegRows(path, sink, facts);
    const int count = (header.height + rows - 1) / rows;
    std::vector<FILE*> streams(static_cast<size_t>(count), nullptr);
    bool opened = true;
    for (FILE*& stream : streams)
        opened = opened && (stream = std::fopen(path.c_str(), "rb")) != nullptr;
    std::vector<std::string> failures(static_cast<size_t>(count));
    const bool started = opened && sink.Start(header.width, header.height);
    if (started) {
        // The last band, which skips the most, is handed out first.
        LinePool::Shared().Draw([&](int i) {
            const int band = count - 1 - i;
            const int first = band * rows;
            failures[size_t(band)] = DecodeBand(streams[size_t(band)], first, std::min(rows, header.height - first),
                                                band == count - 1, sink);
        }, 0, count, count - 1);
    }
    for (FILE* stream : streams)
        if (stream)
            std::fclose(stream);
    if (!opened)
        return ImageStatus::Fail(ImageCode::CannotOpen, "cannot be opened");
    if (!started)
        return ImageStatus::Fail(ImageCode::NoMemory, "is too large for the memory there is");
    // Every band reads the stream from its start, so the first band in order that failed
    // met the stream's first damage, which is what a whole decode reports.
    for (const std::string& failure : failures)
        if (!failure.empty())
            return ImageStatus::Fail(ImageCode::Damaged, failure);
    return ImageStatus::Ok();
}

}  // namespace platform
