// qlbenchphotos: renders a panning row of the synthetic scene at any photo size, for
// the stitching benchmark. The cameras, lens and exposure steps are those of the
// built-in sample row, so the overlap between neighbours is the same at every size. A row
// too long for that step within kLongestRowDeg gets a longer lens and a smaller step of
// the same overlap, so that rows of any count stay rows and not rings. With "ring" the
// photos go once round, a turn divided by the count apart, with a lens of the same overlap.
//   qlbenchphotos DIR WIDTH HEIGHT COUNT [ring]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchArguments.h"
#include "ExifWriter.h"
#include "image/ImageFile.h"
#include "SyntheticScene.h"

namespace {

const double kFocal35mm = 35.0;
const double kLensMm = 7.2;
const double kSceneDiagonal = 43.26;
const double kPanStepDeg = 30.0;  // about 45 % overlap at this focal length
const double kLongestRowDeg = 300.0;
const int kQuality = 92;

}  // namespace

int main(int argc, char** argv)
{
    int width = 0, height = 0, count = 0;
    const bool ring = argc == 6 && std::string(argv[5]) == "ring";
    if ((argc != 5 && !ring) || !bench::Whole(argv[2], 64, 20000, &width) ||
        !bench::Whole(argv[3], 64, 20000, &height) || !bench::Whole(argv[4], 2, 32, &count) ||
        (ring && count < 12)) {
        std::fprintf(stderr, "usage: qlbenchphotos DIR WIDTH HEIGHT COUNT [ring] (2-32 photos, "
                             "12 or more in a ring)\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    double step = kPanStepDeg, focal35mm = kFocal35mm;
    const double span = ring ? 360.0 : kLongestRowDeg;
    const int gaps = ring ? count : count - 1;
    if (ring || step * gaps > span) {
        // The view narrows in proportion to the step, so that the same share of it overlaps.
        step = span / gaps;
        const double halfView = std::atan(kSceneDiagonal / 2 * 0.8 / kFocal35mm);
        focal35mm = kSceneDiagonal / 2 * 0.8 / std::tan(halfView * step / kPanStepDeg);
    }
    const double lensMm = kLensMm * focal35mm / kFocal35mm;
    const double first = -step * (count - 1) / 2;
    for (int i = 0; i < count; ++i) {
        // The renderer's pan turns the camera leftwards; photos run left to right.
        samples::CameraPose pose{0, -(first + step * i) * M_PI / 180, 0};
        samples::RgbImage photo =
            samples::RenderPanPhoto(width, height, focal35mm / kSceneDiagonal, pose);
        samples::ApplyGamma(photo, i % 2 ? 1.06 : 0.95);
        char name[32];
        std::snprintf(name, sizeof name, "/pan-%02d.jpg", i + 1);
        const std::string path = folder + name;
        platform::WriteOptions options;
        options.jpegQuality = kQuality;
        options.jpegSegments.push_back(
            {0xE1, qlstitch::MakeFocalExif(lensMm, focal35mm, unsigned(width), unsigned(height))});
        if (!platform::WriteImageFile(path, platform::ImageFormat::Jpeg, photo, options).ok()) {
            std::fprintf(stderr, "qlbenchphotos: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
