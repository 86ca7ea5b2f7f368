/*
 * Turns a rendered BMP into the file asked for and reports the result as a SaveOutcome. A
 * QuickTime VR movie is made straight from the BMP's path; other types are loaded into pixels and
 * go through SaveStillImage, which writes a sibling temporary file, stores the type and creator
 * codes on it and then commits it to the destination. Failures on either route pass through
 * Failed, which picks the message key.
 */
#include "save/FinalImageSaver.h"

#include <cerrno>

#include "files/HfsCodes.h"
#include "files/SiblingTempFile.h"
#include "image/ImageFile.h"
#include "movie/CQuickTimeVR.h"

namespace platform {

namespace {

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

// An empty callback cannot cancel, so the save goes on.
bool Proceed(const SaveProgress& progress, int percent)
{
    return !progress || progress(percent);
}

}  // namespace

// The order of the tests decides: a cancellation has no message, any other failure while reading
// is reported as memory, and TooLarge wins over a full disk.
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
    if (row.format == ImageFormat::Unknown)
        return Failed(ImageStatus::Fail(ImageCode::Unsupported, "not a still image type"), false);
    // Only the answer at 50 can stop the save; those at 0 and 100 are ignored.
    Proceed(progress, 0);
    // Cleared so that a failure that sets no errno is not reported with a stale one, which
    // MessageKeyFor could take for a full disk.
    errno = 0;
    SiblingTempFile temp(destination);
    if (!temp.ok())
        return Failed(ImageStatus::Fail(ImageCode::WriteFailed, "the destination's folder takes no new file", errno),
                      false);
    WriteOptions options;
    options.jpegQuality = 100;  // the highest quality, and no other property
    if (ImageStatus written = WriteImageFile(temp.path(), row.format, image, options); !written.ok())
        return Failed(written, false);
    // commit() has not run yet, so stopping here leaves the destination as it was.
    if (!Proceed(progress, 50)) {
        SaveOutcome outcome;
        outcome.cancelled = true;
        return outcome;
    }
    // The codes go on before the rename, so a file that should carry them and cannot
    // never replaces the old one.
    if (AttributeStatus codes = SetHfsCodes(temp.path(), row.hfsType, kStillImageCreator);
        codes.result == AttributeResult::Failed)
        return Failed(ImageStatus::Fail(ImageCode::WriteFailed, "the type and creator cannot be stored: " + codes.reason),
                      false);
    // Only AttributeResult::Failed ends the save above; with any other result the file is still
    // committed.
    errno = 0;
    if (!temp.commit())
        return Failed(ImageStatus::Fail(ImageCode::WriteFailed, "the file cannot be put in place", errno), false);
    Proceed(progress, 100);
    SaveOutcome outcome;
    outcome.saved = true;
    return outcome;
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
            // One call takes the BMP and writes the movie, so the status code has to tell the two
            // apart: CannotOpen and Damaged count as reading and give the memory message.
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

}  // namespace platform
