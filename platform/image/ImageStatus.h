// The outcome of reading or writing an image file: a kind the caller can act on and a
// short reason for people.
#pragma once

#include <string>

namespace platform {

enum class ImageCode {
    Ok,
    CannotOpen,   // missing, unreadable, or not a regular file
    Damaged,      // truncated or corrupt data in a known format
    Unsupported,  // a format or a variant of one that we do not read or write
    TooLarge,     // beyond the format's own limits
    NoMemory,     // more than the memory there is, or than a decoded picture may take
    WriteFailed,  // the file could not be written completely (disk full, I/O error)
    Cancelled,
};

struct ImageStatus {
    ImageCode code = ImageCode::Ok;
    std::string reason;
    int systemError = 0;  // errno of a failed write, when there was one

    bool ok() const { return code == ImageCode::Ok; }
    // The reason as a sentence about `subject` (a file's name): the readers' phrases that start
    // with a verb go on from it ("photo.jpg is too large to be read"), any other follows a colon.
    std::string MessageAbout(const std::string& subject) const
    {
        if (reason.empty())
            return subject;
        for (const char* verb : {"is ", "has ", "holds ", "cannot ", "could "})
            if (reason.rfind(verb, 0) == 0)
                return subject + " " + reason;
        return subject + ": " + reason;
    }
    static ImageStatus Ok() { return {}; }
    static ImageStatus Fail(ImageCode code, std::string reason, int systemError = 0)
    {
        return {code, std::move(reason), systemError};
    }
};

}  // namespace platform
