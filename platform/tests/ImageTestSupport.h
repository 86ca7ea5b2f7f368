// What the image and movie tests share: a scratch folder per test, a rendered panorama,
// and the outside tools (ImageMagick, ffprobe) run as independent readers.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <csetjmp>

#include <jpeglib.h>

#include "ByteWriter.h"
#include "SyntheticScene.h"
#include "image/RgbImage.h"

namespace imagetest {

namespace fs = std::filesystem;

class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() /
              ("imageio-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        if (!std::getenv("IMAGEIO_KEEP"))
            fs::remove_all(dir);
    }
    std::string File(const std::string& name) const { return (dir / name).string(); }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path dir;
};

// A wide strip of the synthetic scene: textured, with edges in every direction.
inline platform::RgbImage Panorama(int width, int height)
{
    samples::CameraPose pose{0.1, 0.3, 0};
    return samples::RenderPanPhoto(width, height, 0.5, pose);
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    return qltest::readFileBytes(path);
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                std::streamsize(bytes.size()));
}

// The real ImageMagick, not a stand-in that may sit earlier on the path.
inline const char* Convert()
{
    return access("/usr/bin/convert", X_OK) == 0 ? "/usr/bin/convert" : nullptr;
}

inline std::string Capture(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, got);
        pclose(pipe);
    }
    return out;
}

// Reads a file through ImageMagick into blue-green-red rows; empty when it cannot.
inline platform::RgbImage ReadWithImageMagick(const std::string& path)
{
    platform::RgbImage image;
    std::string ppm = Capture("MAGICK_THREAD_LIMIT=1 " + std::string(Convert()) + " '" + path + "' -depth 8 ppm:- 2>/dev/null");
    std::istringstream in(ppm);
    std::string magic;
    int width = 0, height = 0, max = 0;
    in >> magic >> width >> height >> max;
    in.get();
    if (magic != "P6" || max != 255 || width <= 0 || height <= 0)
        return image;
    image.Resize(width, height);
    std::string rgb(size_t(width) * height * 3, 0);
    in.read(rgb.data(), std::streamsize(rgb.size()));
    if (in.gcount() != std::streamsize(rgb.size()))
        return platform::RgbImage();
    for (size_t i = 0; i < rgb.size(); i += 3) {
        image.bgr[i] = uint8_t(rgb[i + 2]);
        image.bgr[i + 1] = uint8_t(rgb[i + 1]);
        image.bgr[i + 2] = uint8_t(rgb[i]);
    }
    return image;
}

// Writes the image through ImageMagick in the format and with the options given.
// prefix: ImageMagick's format prefix such as "BMP3:", when the extension is not enough.
inline bool WriteWithImageMagick(const platform::RgbImage& image, const std::string& path,
                                 const std::string& options, const std::string& prefix = "")
{
    std::string ppm = path + ".ppm";
    {
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n" << image.width << " " << image.height << "\n255\n";
        for (size_t i = 0; i < image.bgr.size(); i += 3) {
            char rgb[3] = {char(image.bgr[i + 2]), char(image.bgr[i + 1]), char(image.bgr[i])};
            out.write(rgb, 3);
        }
    }
    int status = std::system(("MAGICK_THREAD_LIMIT=1 " + std::string(Convert()) + " '" + ppm + "' " + options + " '" + prefix + path +
                              "' 2>/dev/null").c_str());
    std::remove(ppm.c_str());
    return status == 0 && fs::exists(path);
}

// The largest difference of any byte between two images of one size.
inline int MaxDifference(const platform::RgbImage& a, const platform::RgbImage& b)
{
    if (a.width != b.width || a.height != b.height || a.bgr.size() != b.bgr.size())
        return 256;
    int most = 0;
    for (size_t i = 0; i < a.bgr.size(); ++i)
        most = std::max(most, std::abs(int(a.bgr[i]) - int(b.bgr[i])));
    return most;
}

inline double MeanDifference(const platform::RgbImage& a, const platform::RgbImage& b)
{
    if (a.bgr.size() != b.bgr.size() || a.bgr.empty())
        return 256;
    double sum = 0;
    for (size_t i = 0; i < a.bgr.size(); ++i)
        sum += std::abs(int(a.bgr[i]) - int(b.bgr[i]));
    return sum / double(a.bgr.size());
}

namespace detail {
struct LibjpegJump {
    jpeg_error_mgr manager;
    std::jmp_buf buffer;
};
inline void LibjpegJumpOut(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<LibjpegJump*>(info->err)->buffer, 1);
}
}  // namespace detail

// libjpeg itself over the picture, as an independent encoder to hold ours against: the
// library's defaults at the quality, then `configure` before the stream starts and
// `started` once it has (for markers). Empty when the library fails.
inline std::vector<uint8_t> LibjpegEncode(
    const platform::RgbImage& image, int quality,
    const std::function<void(jpeg_compress_struct&)>& configure = {},
    const std::function<void(jpeg_compress_struct&)>& started = {})
{
    jpeg_compress_struct info;
    detail::LibjpegJump errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = detail::LibjpegJumpOut;
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    if (setjmp(errors.buffer)) {
        jpeg_destroy_compress(&info);
        std::free(bytes);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &bytes, &size);
    info.image_width = JDIMENSION(image.width);
    info.image_height = JDIMENSION(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (configure)
        configure(info);
    jpeg_start_compress(&info, TRUE);
    if (started)
        started(info);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.row(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> out(bytes, bytes + size);
    std::free(bytes);
    return out;
}

}  // namespace imagetest
