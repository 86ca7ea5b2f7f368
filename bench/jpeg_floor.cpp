// qlbenchfloor: the least any stitcher of these photos must do, as a yardstick for the
// benchmark. It decodes every photo (on all cores, as many at once as there are cores),
// then encodes one picture of the panorama's size with qlstitch's encoder settings: the
// library's defaults, the given quality, blue-green-red rows.
//   qlbenchfloor [--compute] OUTPUT WIDTH HEIGHT QUALITY PHOTO...
// Without --compute every photo is kept whole in fresh memory and the picture is encoded
// on one thread: the floor of a process that holds its photos, page faults and all.
// The picture encoded is made of the decoded photos side by side, repeated as needed,
// so that the encoder meets photographic content rather than a flat field.
// With --compute only the work itself is left: each decoding thread decodes into one row
// buffer it reuses (keeping a short strip of each photo's rows for the picture), the
// picture is encoded in bands on all cores as qlstitch encodes its panorama, and the
// seconds from the first decode to the closed file are printed on standard output, so
// that neither the process's start nor its exit is counted.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <jpeglib.h>

#include "BenchArguments.h"
#include "image/JpegBands.h"

namespace {

struct Decoded {
    int width = 0, height = 0;
    std::vector<unsigned char> bgr;
    std::string error;
};

struct ErrorExit {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr info)
{
    ErrorExit* errors = reinterpret_cast<ErrorExit*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Decodes the photo at path: keep(out, width, height) sizes out.bgr for the rows kept and
// says how many rows out holds, and rowAt(y) gives the room for photo row y.
template <class Keep, class RowAt>
void DecodeInto(const char* path, Decoded& out, const Keep& keep, const RowAt& rowAt)
{
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        out.error = std::string(path) + ": cannot be opened";
        return;
    }
    jpeg_decompress_struct info;
    ErrorExit errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnError;
    if (setjmp(errors.jump)) {
        out.error = std::string(path) + ": " + errors.message;
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        return;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    out.width = int(info.output_width);
    out.height = keep(out, out.width, int(info.output_height));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rowAt(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
}

// The whole photo in fresh memory.
void Decode(const char* path, Decoded& out)
{
    DecodeInto(
        path, out,
        [](Decoded& photo, int width, int height) {
            photo.bgr.resize(size_t(width) * 3 * size_t(height));
            return height;
        },
        [&](int y) { return out.bgr.data() + size_t(out.width) * 3 * size_t(y); });
}

bool Encode(const char* path, int width, int height, int quality,
            const std::vector<Decoded>& photos)
{
    FILE* file = std::fopen(path, "wb");
    if (!file) {
        std::fprintf(stderr, "qlbenchfloor: %s: cannot be written\n", path);
        return false;
    }
    jpeg_compress_struct info;
    ErrorExit errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnError;
    if (setjmp(errors.jump)) {
        std::fprintf(stderr, "qlbenchfloor: %s: %s\n", path, errors.message);
        jpeg_destroy_compress(&info);
        std::fclose(file);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(size_t(width) * 3);
    while (info.next_scanline < info.image_height) {
        const int y = int(info.next_scanline);
        size_t filled = 0;
        for (size_t k = 0; filled < row.size(); k = (k + 1) % photos.size()) {
            const Decoded& photo = photos[k];
            const int sy = int(int64_t(y) * photo.height / height);
            const size_t bytes = std::min(row.size() - filled, size_t(photo.width) * 3);
            std::memcpy(row.data() + filled, photo.bgr.data() + size_t(sy) * photo.width * 3, bytes);
            filled += bytes;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}

// Rows of each photo kept for the picture: kStripBlocks runs of the encoder's 16-row
// blocks spread evenly down the photo, so that the encoder meets the whole photo's kind
// of content with its neighbouring rows as they are, and few enough that keeping them
// costs next to nothing.
constexpr int kBlockRows = 16;
constexpr int kStripBlocks = 8;
constexpr int kStripRows = kBlockRows * kStripBlocks;

// The strip's row that photo row y goes to, or -1: the strip's block b holds the photo's
// rows from the block row nearest (2b + 1) / (2 kStripBlocks) of its height. A photo of
// no more rows than the strip goes into it whole.
int StripRowOf(int y, int height)
{
    if (height <= kStripRows)
        return y;
    const int blocks = height / kBlockRows;  // at least kStripBlocks, so the runs are apart
    for (int b = 0; b < kStripBlocks; ++b) {
        const int start = (2 * b + 1) * blocks / (2 * kStripBlocks) * kBlockRows;
        if (y >= start && y < start + kBlockRows)
            return b * kBlockRows + (y - start);
    }
    return -1;
}

// One photo decoded through `row`, a buffer its thread reuses from photo to photo; the
// rows of the strip go straight into out.bgr instead, kStripRows of them (or as many as
// the photo has), so that out.height is the strip's.
void DecodeStrip(const char* path, std::vector<unsigned char>& row, Decoded& out)
{
    int height = 0;
    DecodeInto(
        path, out,
        [&](Decoded& strip, int width, int photoHeight) {
            height = photoHeight;
            const size_t stride = size_t(width) * 3;
            strip.bgr.resize(stride * size_t(std::min(kStripRows, photoHeight)));
            if (row.size() < stride)
                row.resize(stride);
            return std::min(kStripRows, photoHeight);
        },
        [&](int y) {
            const int kept = StripRowOf(y, height);
            return kept >= 0 ? out.bgr.data() + size_t(out.width) * 3 * size_t(kept) : row.data();
        });
}

// The picture as the photos' strips side by side, repeated across and down: kStripRows
// rows made once, whose rows every band points at.
class StripBands : public platform::BandSource {
public:
    StripBands(int width, int height, const std::vector<Decoded>& strips) : m_width(width), m_height(height)
    {
        const size_t stride = size_t(width) * 3;
        m_tile.resize(stride * kStripRows);
        for (int r = 0; r < kStripRows; ++r) {
            unsigned char* row = m_tile.data() + stride * size_t(r);
            size_t filled = 0;
            for (size_t k = 0; filled < stride; k = (k + 1) % strips.size()) {
                const Decoded& strip = strips[k];
                const size_t bytes = std::min(stride - filled, size_t(strip.width) * 3);
                std::memcpy(row + filled, strip.bgr.data() + size_t(r % strip.height) * strip.width * 3, bytes);
                filled += bytes;
            }
        }
    }
    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    bool ReadBand(int first, int count, std::vector<uint8_t>&, std::vector<const uint8_t*>& rows) const override
    {
        rows.resize(size_t(count));
        for (int i = 0; i < count; ++i)
            rows[size_t(i)] = m_tile.data() + size_t((first + i) % kStripRows) * size_t(m_width) * 3;
        return true;
    }

private:
    int m_width, m_height;
    std::vector<unsigned char> m_tile;
};

int ComputeFloor(const char* output, int width, int height, int quality, int count, char** paths)
{
    const auto start = std::chrono::steady_clock::now();
    std::vector<Decoded> strips(static_cast<size_t>(count));
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < std::min(qlUsableCores(), count); ++t)
        workers.emplace_back([&] {
            std::vector<unsigned char> row;
            for (int i = next++; i < count; i = next++)
                DecodeStrip(paths[i], row, strips[size_t(i)]);
        });
    for (std::thread& worker : workers)
        worker.join();
    for (const Decoded& strip : strips)
        if (!strip.error.empty() || strip.width <= 0 || strip.height <= 0) {
            std::fprintf(stderr, "qlbenchfloor: %s\n", strip.error.c_str());
            return 3;
        }
    platform::WriteOptions options;
    options.jpegQuality = quality;
    const platform::ImageStatus written =
        platform::WriteJpegBands(output, StripBands(width, height, strips), options, qlUsableCores());
    if (!written.ok()) {
        std::fprintf(stderr, "qlbenchfloor: %s: %s\n", output, written.reason.c_str());
        return 4;
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    std::printf("%.4f\n", spent.count());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool compute = argc > 1 && std::strcmp(argv[1], "--compute") == 0;
    if (compute) {
        --argc;
        ++argv;
    }
    int width = 0, height = 0, quality = 0;
    if (argc < 6 || !bench::Whole(argv[2], 1, 65500, &width) || !bench::Whole(argv[3], 1, 65500, &height) ||
        !bench::Whole(argv[4], 1, 100, &quality)) {
        std::fprintf(stderr, "usage: qlbenchfloor [--compute] OUTPUT WIDTH HEIGHT QUALITY PHOTO...\n");
        return 2;
    }
    const int count = argc - 5;
    if (compute)
        return ComputeFloor(argv[1], width, height, quality, count, argv + 5);
    std::vector<Decoded> photos(static_cast<size_t>(count));
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < std::min(qlUsableCores(), count); ++t)
        workers.emplace_back([&] {
            for (int i = next++; i < count; i = next++)
                Decode(argv[5 + i], photos[size_t(i)]);
        });
    for (std::thread& worker : workers)
        worker.join();
    for (const Decoded& photo : photos)
        if (!photo.error.empty() || photo.width <= 0) {
            std::fprintf(stderr, "qlbenchfloor: %s\n", photo.error.c_str());
            return 3;
        }
    return Encode(argv[1], width, height, quality, photos) ? 0 : 4;
}
