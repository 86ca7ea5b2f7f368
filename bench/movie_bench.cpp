// qlmoviebench: writes a panorama movie of one panorama with every tile codec the movie writer
// can use, as the save phase does (24 strips, 400 x 300 view), and reports how long each took
// and how soon a cancel is answered.
//   qlmoviebench PANORAMA [--repeats N] [--codecs cvid,jpeg,...] [--cancel-at PERCENT]
// PANORAMA is any image the program reads (JPEG, TIFF, BMP, PICT): a stitched panorama, such as
// qlstitch's output of a row. Each codec's movie is made --repeats times (3 by default) and the
// median and the best are printed, with the cancel: the progress callback answers "stop" once
// the writer reports PERCENT (10 by default), and the time from that answer until the writer
// returns is the cancel's latency.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchArguments.h"
#include "image/ImageFile.h"
#include "CQuickTimeVR.h"
#include "movie/TileCodec.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Options {
    std::string panorama;
    int repeats = 3;
    int cancelAt = 10;
    std::vector<std::string> codecs;
};

bool Parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--repeats" && hasValue)
            options.repeats = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--cancel-at" && hasValue)
            options.cancelAt = std::clamp(std::atoi(argv[++i]), 1, 99);
        else if (arg == "--codecs" && hasValue) {
            std::string list = argv[++i];
            for (size_t start = 0; start <= list.size();) {
                size_t comma = list.find(',', start);
                if (comma == std::string::npos)
                    comma = list.size();
                std::string type = list.substr(start, comma - start);
                // The four-character types end in blanks ("rle "): a shorter name is padded.
                type.resize(4, ' ');
                options.codecs.push_back(type);
                start = comma + 1;
            }
        } else if (options.panorama.empty() && arg[0] != '-')
            options.panorama = arg;
        else
            return false;
    }
    return !options.panorama.empty();
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!Parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: qlmoviebench PANORAMA [--repeats N] [--codecs cvid,jpeg,...] [--cancel-at PERCENT]\n");
        return 2;
    }
    platform::ImageFile image;
    if (platform::ImageStatus read = platform::ReadImageFile(options.panorama, image); !read.ok()) {
        std::fprintf(stderr, "qlmoviebench: %s\n", read.MessageAbout(options.panorama).c_str());
        return 1;
    }
    // The writer takes the full-size panorama as a BMP file, as the save phase hands it over.
    const std::filesystem::path work =
        std::filesystem::temp_directory_path() / ("qlmoviebench-" + std::to_string(getpid()));
    std::filesystem::create_directories(work);
    const std::string bmp = (work / "panorama.bmp").string(), movie = (work / "movie.mov").string();
    if (platform::ImageStatus written = platform::WriteImageFile(bmp, platform::ImageFormat::Bmp, image.pixels);
        !written.ok()) {
        std::fprintf(stderr, "qlmoviebench: %s\n", written.MessageAbout(bmp).c_str());
        return 1;
    }
    if (options.codecs.empty())
        for (const platform::TileCodec& codec : platform::TileCodecs())
            if (codec.available())
                options.codecs.push_back(codec.type);

    const int usable = qlUsableCores();
    std::printf("panorama %d x %d, %d repeats, cancel at %d %%, %d cores\n", image.pixels.width,
                image.pixels.height, options.repeats, options.cancelAt, usable);
    std::printf("%-6s %12s %12s %12s %14s %14s\n", "codec", "median s", "best s", "bytes", "cancel med ms",
                "cancel max ms");
    int failures = 0;
    for (const std::string& type : options.codecs) {
        const platform::TileCodec* codec = platform::FindTileCodec(type);
        if (!codec || !codec->available()) {
            std::printf("%-6s not available\n", ("'" + type + "'").c_str());
            continue;
        }
        std::vector<double> whole, cancels;
        uintmax_t bytes = 0;
        bool failed = false;
        for (int r = 0; r < options.repeats && !failed; ++r) {
            const Clock::time_point start = Clock::now();
            platform::ImageStatus made = save::CQuickTimeVR::conveToQTVR(
                bmp, 32, 360, 400, 300, type, 0x300, movie, "QTVR", {}, work.string());
            whole.push_back(Seconds(Clock::now() - start));
            if (!made.ok()) {
                std::printf("%-6s failed: %s\n", ("'" + type + "'").c_str(), made.reason.c_str());
                failed = true;
                break;
            }
            bytes = std::filesystem::file_size(movie);
            std::filesystem::remove(movie);

            Clock::time_point asked{};
            auto progress = [&](int percent) {
                if (percent < options.cancelAt)
                    return true;
                if (asked == Clock::time_point{})
                    asked = Clock::now();
                return false;
            };
            save::CQuickTimeVR::conveToQTVR(bmp, 32, 360, 400, 300, type, 0x300, movie,
                                                "QTVR", progress, work.string());
            if (asked != Clock::time_point{})
                cancels.push_back(Seconds(Clock::now() - asked) * 1000);
            if (std::filesystem::exists(movie)) {
                std::printf("%-6s a cancelled movie was left behind\n", ("'" + type + "'").c_str());
                failed = true;
            }
        }
        if (failed) {
            ++failures;
            continue;
        }
        const double cancelMedian = cancels.empty() ? 0 : bench::Median(cancels);
        const double cancelMax = cancels.empty() ? 0 : *std::max_element(cancels.begin(), cancels.end());
        std::printf("%-6s %12.3f %12.3f %12ju %14.1f %14.1f\n", ("'" + type + "'").c_str(), bench::Median(whole),
                    *std::min_element(whole.begin(), whole.end()), bytes, cancelMedian, cancelMax);
    }
    std::filesystem::remove_all(work);
    return failures == 0 ? 0 : 1;
}
