// The command line of qlstitch.
#pragma once

#include <string>
#include <vector>

namespace qlstitch {

struct Options {
    int mergeDir = 0;      // QLDEF_HDIR, QLDEF_VDIR, QLDEF_2DIM or QLDEF_360
    int columns = 0;       // photos per row of a grid
    int shootingMode = 0;  // QLDEF_SHOOT_*
    int projection = -1;   // QLDEF_MAP_*, or -1 for the one the shooting calls for
    double focal35mm = 0;  // 0: from the photos
    int previewSize = 400;
    double scalePercent = 100;
    int quality = 90;
    std::string output;
    bool quiet = false;
    bool help = false;
    std::string makeSamplesDir;  // --make-samples DIR
    std::vector<std::string> photos;
};

// Parses argv; throws Failure(kExitUsage) with a one-line reason on a bad command line.
Options ParseOptions(int argc, char** argv);

// The --help text, exit statuses included.
std::string HelpText();

}  // namespace qlstitch
