/*
 * Puts into words where the focal length came from. FocalSourceText gives a phrase for use inside
 * a sentence, and NoteOnFocal builds the whole line around it, except for focal-plane tags, which
 * get a longer caution. Both judge by the first photo's Exif facts, and a focal length given in
 * the options overrides those.
 */
#include "FocalReport.h"

#include <cstdio>

#include "qlproc.h"

namespace qlstitch {

namespace {

std::string OneDecimal(double value)
{
    // The value is rounded: 25.64 becomes "25.6", and 16 becomes "16.0".
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// A crop factor as the database gives it: 1.6, 4.67.
std::string Figure(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", value);
    return text;
}

// Worded to follow "does not know", so it needs its own article in both cases.
std::string Camera(const ExifFacts& exif)
{
    return exif.camera.empty() ? std::string("the camera, which the photos do not name")
                               : "the " + exif.camera;
}

}  // namespace

std::string FocalSourceText(const std::vector<Photo>& photos, const Options& options)
{
    if (options.focal35mm > 0)
        return "given with --focal-35mm";
    // With no photos, the default facts have source None and lead to the general phrase at the
    // end.
    const ExifFacts exif = photos.empty() ? ExifFacts{} : photos[0].exif;
    switch (exif.source) {
    case FocalSource::CameraDatabase:
        return "from the lens database: the " + exif.camera + "'s " + OneDecimal(exif.lensMm) +
               " mm lens at its crop factor of " + Figure(exif.cropFactor);
    case FocalSource::RecordedEquivalent:
        return "the 35 mm equivalent the camera recorded";
    case FocalSource::FocalPlaneTags:
        return "from the photos' focal-plane tags: the lens database does not know " + Camera(exif);
    case FocalSource::None:
        break;
    }
    return "read from the photos";
}

std::string NoteOnFocal(const std::vector<Photo>& photos, const Options& options, double focal35mm)
{
    // The check for an empty list must come before photos[0] is used below.
    if (options.shootingMode == QLDEF_SHOOT_SCAN || options.focal35mm > 0 || photos.empty())
        return {};
    const ExifFacts& exif = photos[0].exif;
    const std::string focal = "a focal length of " + OneDecimal(focal35mm) + " mm (35 mm equivalent)";
    if (exif.source == FocalSource::FocalPlaneTags)
        // A resizer rewrites the pixel size but keeps the tags at the camera's pixel grid.
        return "note: stitched at " + focal + " from the photos' focal-plane resolution tags, since the lens "
                "database does not know " + Camera(exif) + "; a photo resized after shooting keeps those tags "
                "and reads too long: if the photos were resized, give the lens's with --focal-35mm";
    // Reads, for example, "stitched at a focal length of 25.6 mm (35 mm equivalent), from the lens
    // database: ...".
    return "stitched at " + focal + ", " + FocalSourceText(photos, options);
}

}  // namespace qlstitch
