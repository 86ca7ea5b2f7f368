#include "FinalImageWriter.h"

#include <cerrno>

#include "files/HfsCodes.h"
#include "files/SiblingTempFile.h"

namespace save {

namespace {

using platform::ImageCode;
using platform::ImageStatus;

WriteResult Ended(WriteStep step, ImageStatus status = ImageStatus::Ok())
{
    return {step, std::move(status)};
}

}  // namespace

WriteResult WriteFinalImage(const FinalImageWrite& write)
{
    errno = 0;
    platform::SiblingTempFile temp(write.destination);
    if (!temp.ok())
        return Ended(WriteStep::NoTemporaryFile, ImageStatus::Fail(ImageCode::WriteFailed, {}, errno));
    if (ImageStatus encoded = write.encode(temp.path()); !encoded.ok())
        return Ended(WriteStep::Encoding, std::move(encoded));
    if (write.proceed && !write.proceed())
        return Ended(WriteStep::Stopped, ImageStatus::Fail(ImageCode::Cancelled, "cancelled"));
    if (!write.hfsType.empty()) {
        platform::AttributeStatus codes = platform::SetHfsCodes(temp.path(), write.hfsType, write.creator);
        if (codes.result == platform::AttributeResult::Failed)
            return Ended(WriteStep::Codes, ImageStatus::Fail(ImageCode::WriteFailed, codes.reason));
    }
    errno = 0;
    if (!temp.commit())
        return Ended(WriteStep::PuttingInPlace, ImageStatus::Fail(ImageCode::WriteFailed, {}, errno));
    return Ended(WriteStep::Saved);
}

}  // namespace save
