/*
 * Decides whether a set of photos can be stitched and with which focal length. CheckPhotos runs
 * its checks from the simplest to the most specific and throws at the first that fails, so the
 * order decides which message and exit status the user sees, and later checks rely on earlier
 * ones. Only sizes, paths and focal lengths are read, so the photos may already have given up
 * their pixels.
 */
#include "PhotoChecks.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "ExitStatus.h"
#include "qlproc.h"

namespace qlstitch {

namespace {

// The messages below spell out 200 pixels and 20 mm as text; change them together with these
// constants.
const int kMinimumSide = 200;
// Serves twice: for the two sides of one photo, and for the smallest and largest side across all
// of them.
const int kMaximumProportion = 10;
const double kShortestFocal = 20.0;

std::string Size(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

std::string Size(const Image& image) { return Size(image.width, image.height); }

std::string Millimetres(double focal)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f mm", focal);
    return text;
}

void CheckEachPhoto(const Photo& photo) { CheckPhotoSize(photo.path, photo.image.width, photo.image.height); }

void CheckArrangement(const std::vector<Photo>& photos, const Options& options)
{
    int count = int(photos.size());
    // With 3 columns, 7 photos leave a row unfilled and 3 make a single row, so both are refused;
    // 6 pass. ParseOptions has made sure that a grid has at least 2 columns, so the division is
    // never by zero.
    if (options.mergeDir == QLDEF_2DIM &&
        (count % options.columns != 0 || count / options.columns < 2))
        throw Failure(kExitUsage, "a grid of " + std::to_string(options.columns) +
                                      " columns needs at least two full rows; " +
                                      std::to_string(count) + " photos given");
    if (options.mergeDir == QLDEF_360 && options.shootingMode != QLDEF_SHOOT_PAN)
        throw Failure(kExitUsage, "a 360 ring can only be stitched from panned photos (--shot pan)");
}

}  // namespace

void CheckPhotoSize(const std::string& path, int width, int height)
{
    if (width < kMinimumSide || height < kMinimumSide)
        throw Failure(kExitUnsuitablePhotos, path + ": too small (" + Size(width, height) +
                                                 "; at least 200 pixels a side are needed)");
    // A proportion of exactly ten is already refused: 2000x200 fails and 1999x200 passes. The
    // products are taken in 64 bits so that a large side cannot overflow.
    if (int64_t(width) >= int64_t(kMaximumProportion) * height ||
        int64_t(height) >= int64_t(kMaximumProportion) * width)
        throw Failure(kExitUnsuitablePhotos, path + ": too narrow (" + Size(width, height) + ")");
}

double CheckPhotos(const std::vector<Photo>& photos, const Options& options)
{
    // Comes first because the code below reads photos[0].
    if (photos.size() < 2)
        throw Failure(kExitTooFewPhotos, "at least two photos are needed, " +
                                             std::to_string(photos.size()) + " given");
    for (const Photo& photo : photos)
        CheckEachPhoto(photo);

    int smallest = photos[0].image.width, largest = smallest;
    for (const Photo& photo : photos) {
        smallest = std::min({smallest, photo.image.width, photo.image.height});
        largest = std::max({largest, photo.image.width, photo.image.height});
    }
    // Sides of 300 and 3000 anywhere in the set are refused here. Any difference in size is
    // refused further down; this one is caught before the arrangement is looked at.
    if (kMaximumProportion * smallest <= largest)
        throw Failure(kExitSizesDiffer, "the photos differ too much in size");
    CheckArrangement(photos, options);

    // The engine lays every photo out at the first one's size, whatever the shooting mode: a
    // scan of sections of two sizes would be joined with a gap and its parts misplaced.
    for (const Photo& photo : photos)
        if (photo.image.width != photos[0].image.width ||
            photo.image.height != photos[0].image.height)
            throw Failure(kExitSizesDiffer, "the photos differ in size (" + photos[0].path +
                                                " is " + Size(photos[0].image) + ", " +
                                                photo.path + " is " + Size(photo.image) + ")");
    // A scan gets the --focal-35mm value as given, 0 without one, and skips the focal length
    // checks below.
    if (options.shootingMode == QLDEF_SHOOT_SCAN)
        return options.focal35mm;

    // A given focal length replaces those of the photos, so theirs may be missing, different or
    // too short. The option itself accepts values from 1, so 15 gets through parsing and is
    // refused here.
    if (options.focal35mm > 0) {
        if (options.focal35mm < kShortestFocal)
            throw Failure(kExitUnsuitablePhotos, "a focal length of " +
                                                     Millimetres(options.focal35mm) +
                                                     " is too short (20 mm at least)");
        return options.focal35mm;
    }
    for (const Photo& photo : photos)
        if (photo.focal35mm > 0 && photo.focal35mm < kShortestFocal)
            throw Failure(kExitUnsuitablePhotos, photo.path + ": focal length " +
                                                     Millimetres(photo.focal35mm) +
                                                     " is too short (20 mm at least)");
    // Maps -1 and 0 alike to 0, so that photos without a focal length compare as equal.
    auto known = [](const Photo& p) { return p.focal35mm > 0 ? p.focal35mm : 0.0; };
    for (const Photo& photo : photos)
        if (known(photo) != known(photos[0]))
            throw Failure(kExitUnsuitablePhotos,
                          "the photos were taken at different focal lengths (" + photos[0].path +
                              " and " + photo.path + "); give --focal-35mm to override");
    // All photos agree by now, so if the first has no focal length, none has.
    if (known(photos[0]) <= 0)
        throw Failure(kExitNoFocalLength,
                      "the photos carry no focal length; give it with --focal-35mm MM");
    return known(photos[0]);
}

}  // namespace qlstitch
