// Writes the Exif fuzzer's seeds into the folder given: small JPEG files with the focal data a
// camera records (with and without its own 35 mm equivalent, each orientation kind, a make and
// model), as the driver's tests write them.
#include <cstdio>
#include <string>
#include <vector>

#include "ExifWriter.h"
#include "image/ImageFile.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: exif_fuzz_seeds FOLDER\n");
        return 2;
    }
    platform::RgbImage pixels;
    pixels.Resize(16, 12);
    struct Seed {
        const char* name;
        std::vector<unsigned char> exif;
    } seeds[] = {
        {"focal.jpg", qlstitch::MakeFocalExif(7.2, 35.0, 16, 12)},
        {"turned.jpg", qlstitch::MakeFocalExif(7.2, 35.0, 12, 16, 6)},
        {"camera.jpg", qlstitch::MakeFocalExif(5.8, 0, 16, 12, 8, "Orvan", "EC140")},
    };
    for (const Seed& seed : seeds) {
        platform::WriteOptions options;
        options.jpegSegments.push_back({0xE1, seed.exif});
        if (!platform::WriteImageFile(std::string(argv[1]) + "/" + seed.name, platform::ImageFormat::Jpeg, pixels,
                                      options)
                 .ok())
            return 1;
    }
    return 0;
}
