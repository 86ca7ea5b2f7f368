// The one way a final image reaches the user's file, for the desktop program and the
// command-line stitcher alike: the picture is encoded into a new file beside the
// destination, which replaces the destination only once it is complete. A failed or
// stopped save therefore leaves an existing file as it was, or no file at all.
#pragma once

#include <functional>
#include <string>

#include "image/ImageStatus.h"

namespace save {

// The step that ended a write; each front end words its own message for it.
enum class WriteStep {
    Saved,           // the new file is in place
    NoTemporaryFile, // the destination's folder takes no new file; status.systemError is errno
    Encoding,        // the encoder failed; status is its answer
    Stopped,         // the front end answered no when asked, after the encoding, to go on
    Codes,           // the type and creator cannot be stored; status.reason says why
    PuttingInPlace,  // the new file cannot replace the destination; status.systemError is errno
};

struct WriteResult {
    WriteStep step = WriteStep::Saved;
    platform::ImageStatus status;

    bool saved() const { return step == WriteStep::Saved; }
};

struct FinalImageWrite {
    std::string destination;
    // Writes the whole picture into the new file at `path`. An exception it throws passes
    // through, and the new file is gone by then.
    std::function<platform::ImageStatus(const std::string& path)> encode;
    // Asked once the picture is encoded, before anything is put in place: a stop asked for
    // at any moment until then keeps the destination as it was. None: always go on.
    std::function<bool()> proceed;
    // The HFS type and creator the file carries; none when empty. They go on before the
    // rename, so a file that should carry them and cannot never replaces the old one.
    std::string hfsType;
    std::string creator;
};

WriteResult WriteFinalImage(const FinalImageWrite& write);

}  // namespace save
