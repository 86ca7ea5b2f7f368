/*
 * Runs a save as a fixed chain: temporary file, encoding, the question whether to go on, codes,
 * commit. Each early return leaves before the commit, and its WriteResult names the step that
 * ended the chain.
 */
#include "FinalImageWriter.h"

#include <cerrno>

#include "files/HfsCodes.h"
#include "files/SiblingTempFile.h"

namespace save {

namespace {

using platform::ImageCode;

WriteResult Ended(WriteStep step, ImageCode code = ImageCode::Ok, std::string reason = {}, int error = 0)
{
    return {step, platform::ImageStatus::Fail(code, std::move(reason), error)};
}

}  // namespace

WriteResult WriteFinalImage(const FinalImageWrite& write)
{
    // Cleared so that a failure that sets no errno reports 0 instead of a stale value; the same
    // holds before the commit.
    errno = 0;
    platform::SiblingTempFile temp(write.destination);
    if (!temp.ok())
        return Ended(WriteStep::NoTemporaryFile, ImageCode::WriteFailed, {}, errno);
    if (platform::ImageStatus encoded = write.encode(temp.path()); !encoded.ok())
        return {WriteStep::Encoding, std::move(encoded)};
    if (write.proceed && !write.proceed())
        return Ended(WriteStep::Stopped, ImageCode::Cancelled, "cancelled");
    if (!write.hfsType.empty()) {
        platform::AttributeStatus codes = platform::SetHfsCodes(temp.path(), write.hfsType, write.creator);
        // Only Failed ends the save; with another result the file goes on without a guarantee of
        // codes.
        if (codes.result == platform::AttributeResult::Failed)
            return Ended(WriteStep::Codes, ImageCode::WriteFailed, codes.reason);
    }
    errno = 0;
    if (!temp.commit())
        return Ended(WriteStep::PuttingInPlace, ImageCode::WriteFailed, {}, errno);
    return Ended(WriteStep::Saved);
}

}  // namespace save
