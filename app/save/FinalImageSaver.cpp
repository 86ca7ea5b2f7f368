/*
 * Turns the rendered panorama into the user's file and reports the result as a SaveOutcome.
 * SaveFinalImage hands a movie to CQuickTimeVR by the BMP's path; for a still type it loads the
 * BMP and passes the pixels to SaveStillImage. That function gives WriteFinalImage an encoder and
 * a progress check as callbacks, then translates the step that ended the write. Failures on both
 * paths go through Failed, which also picks the alert key.
 */
#include "FinalImageSaver.h"

#include <cerrno>

#include "CQuickTimeVR.h"
#include "FinalImageWriter.h"
#include "image/ImageFile.h"

namespace save {

namespace {

using platform::ImageCode;
using platform::ImageFile;
using platform::ImageFormat;
using platform::ImageStatus;
using platform::RgbImage;
using platform::WriteOptions;

// `reading` affects only the alert key; `saved` keeps its default of false.
SaveOutcome Failed(const ImageStatus& status, bool reading)
{
    SaveOutcome outcome;
    outcome.cancelled = status.code == ImageCode::Cancelled;
    outcome.messageKey = MessageKeyFor(status, reading);
    outcome.reason = status.reason;
    outcome.systemError = status.systemError;
    outcome.code = status.code;
    return outcome;
}

ImageStatus WriteFailure(std::string reason, int error = 0)
{
    return ImageStatus::Fail(ImageCode::WriteFailed, std::move(reason), error);
}

// An empty progress function means go on; calling it would throw std::bad_function_call.
bool Proceed(const SaveProgress& progress, int percent)
{
    return !progress || progress(percent);
}

}  // namespace

// The order matters: a cancel is tested first, so even a cancelled read shows no alert. A full
// disk is known only by errno: ENOSPC gives the disk space key, while EACCES falls through to the
// general one.
const char* MessageKeyFor(const ImageStatus& status, bool reading)
{
    if (status.code == ImageCode::Cancelled || status.ok())
        return nullptr;
    // The final image the bridge rendered cannot be loaded: the platform blamed memory.
    if (reading || status.code == ImageCode::NoMemory)
        return "#MacOSErrors_InsufficientFreeMemory";
    if (status.code == ImageCode::TooLarge)
        return "#SaveErrors_ImageTooLarge";
    if (status.systemError == ENOSPC || status.systemError == EDQUOT)
        return "#MacOSErrors_NotEnoughedDiskSpace";
    return "#SaveErrors_WriteFailed";
}

SaveOutcome SaveStillImage(SaveType type, const RgbImage& image, const std::string& destination,
                           const SaveProgress& progress)
{
    const SaveTypeRow& row = RowOf(type);
    // The movie's row has no still format, so QuickTimeVR ends here before a temporary file is
    // made.
    if (row.format == ImageFormat::Unknown)
        return Failed(ImageStatus::Fail(ImageCode::Unsupported, "not a still image type"), false);
    // The answer is dropped here, and also at 100, when the file is already in place.
    Proceed(progress, 0);
    FinalImageWrite write;
    write.destination = destination;
    // Both callbacks capture locals by reference, so they must not outlive this call.
    write.encode = [&](const std::string& path) {
        WriteOptions options;
        options.jpegQuality = 100;  // the highest quality, and no other property
        return WriteImageFile(path, row.format, image, options);
    };
    write.proceed = [&] { return Proceed(progress, 50); };
    write.hfsType = row.hfsType;
    write.creator = kStillImageCreator;
    const WriteResult result = WriteFinalImage(write);
    SaveOutcome outcome;
    switch (result.step) {
    case WriteStep::Saved:
        Proceed(progress, 100);
        outcome.saved = true;
        return outcome;
    case WriteStep::Stopped:
        outcome.cancelled = true;
        return outcome;
    // The encoder's status passes unchanged, so NoMemory and TooLarge keep their own alerts. The
    // other failures become WriteFailed, with errno where it can reveal a full disk.
    case WriteStep::Encoding: return Failed(result.status, false);
    case WriteStep::NoTemporaryFile:
        return Failed(WriteFailure("the destination's folder takes no new file", result.status.systemError), false);
    case WriteStep::Codes:
        return Failed(WriteFailure("the type and creator cannot be stored: " + result.status.reason), false);
    case WriteStep::PuttingInPlace: break;
    }
    return Failed(WriteFailure("the file cannot be put in place", result.status.systemError), false);
}

SaveOutcome SaveFinalImage(SaveType type, const std::string& bmpPath, const std::string& destination,
                           float horiAngle, const MovieSettings& movie, const SaveProgress& progress,
                           const std::string& workFolder)
{
    if (type == SaveType::QuickTimeVR) {
        ImageStatus made = CQuickTimeVR::conveToQTVR(bmpPath, movie.depth, horiAngle, kMovieViewWidth,
                                                     kMovieViewHeight, movie.codec, movie.spatialQuality,
                                                     destination, kMovieCreator, progress, workFolder);
        if (!made.ok()) {
            // These two codes are blamed on the BMP and give the memory alert, as a failed still
            // read does.
            bool reading = made.code == ImageCode::CannotOpen || made.code == ImageCode::Damaged;
            return Failed(made, reading);
        }
        SaveOutcome outcome;
        outcome.saved = true;
        return outcome;
    }
    ImageFile final;
    if (ImageStatus read = ReadImageFile(bmpPath, final); !read.ok())
        return Failed(read, true);
    return SaveStillImage(type, final.pixels, destination, progress);
}

}  // namespace save
