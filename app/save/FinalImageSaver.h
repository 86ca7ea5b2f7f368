// Writing the final panorama, which the stitch bridge has rendered into a BMP file, as
// the chosen file type: a still image with its HFS type and creator codes, or a panorama
// movie. Every file goes to a temporary name beside the destination and is renamed only
// when complete, so a failed or cancelled save leaves an existing file as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "image/ImageStatus.h"
#include "image/RgbImage.h"
#include "SaveTypes.h"

namespace save {

// Called at 0, 50 and 100 percent for a still image and after every strip of a movie;
// answering false cancels. A still image notices the cancel only at 50.
using SaveProgress = std::function<bool(int percent)>;

// The compression settings the save phase keeps for movies; each run of the program starts
// with Cinepak.
struct MovieSettings {
    std::string codec = "cvid";
    int16_t depth = 32;
    uint32_t spatialQuality = 0x300;
};

struct SaveOutcome {
    bool saved = false;
    bool cancelled = false;
    const char* messageKey = nullptr;  // the alert to show, none after a cancel
    std::string reason;                // what exactly failed, in the writer's words
    int systemError = 0;               // errno of the failed write, when there was one
    platform::ImageCode code = platform::ImageCode::Ok;
};

// The alert key for a failed read, encoding or write.
const char* MessageKeyFor(const platform::ImageStatus& status, bool reading);

SaveOutcome SaveStillImage(SaveType type, const platform::RgbImage& image, const std::string& destination,
                           const SaveProgress& progress = {});

// The save phase's writing step for every type; horiAngle: the panorama's horizontal
// angle of view, for a movie. workFolder: where a movie's work files go (the process's
// private temporary folder when empty).
SaveOutcome SaveFinalImage(SaveType type, const std::string& bmpPath, const std::string& destination,
                           float horiAngle, const MovieSettings& movie = {},
                           const SaveProgress& progress = {}, const std::string& workFolder = {});

}  // namespace save
