// qlbenchfloor: the least any stitcher of these photos must do, as a yardstick for the
// benchmark. It decodes every photo (on all cores, as many at once as there are cores),
// then encodes one picture of the panorama's size with qlstitch's encoder settings: the
// library's defaults, the given quality, blue-green-red rows.
//   qlbenchfloor OUTPUT WIDTH HEIGHT QUALITY PHOTO...
// The picture encoded is made of the decoded photos side by side, repeated as needed,
// so that the encoder meets photographic content rather than a flat field.
#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <jpeglib.h>

#include "BenchArguments.h"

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

void Decode(const char* path, Decoded& out)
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
    out.height = int(info.output_height);
    const size_t stride = size_t(out.width) * 3;
    out.bgr.resize(stride * size_t(out.height));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.bgr.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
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

}  // namespace

int main(int argc, char** argv)
{
    int width = 0, height = 0, quality = 0;
    if (argc < 6 || !bench::Whole(argv[2], 1, 65500, &width) || !bench::Whole(argv[3], 1, 65500, &height) ||
        !bench::Whole(argv[4], 1, 100, &quality)) {
        std::fprintf(stderr, "usage: qlbenchfloor OUTPUT WIDTH HEIGHT QUALITY PHOTO...\n");
        return 2;
    }
    const int count = argc - 5;
    std::vector<Decoded> photos(static_cast<size_t>(count));
    std::atomic<int> next{0};
    const int cores = std::max(1, int(std::thread::hardware_concurrency()));
    std::vector<std::thread> workers;
    for (int t = 0; t < std::min(cores, count); ++t)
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
