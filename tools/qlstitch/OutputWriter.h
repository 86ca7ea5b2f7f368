// Writing the panorama to the user's file through the final-image writer the desktop
// program saves with: a temporary file beside the target that replaces it only once
// complete, so a failed or cancelled run leaves the target as it was (or absent). Here
// are the command line's own parts: its checks before any long work, the encoders it
// streams the panorama through, and its messages and exit codes.
#pragma once

#include <functional>
#include <string>

#include "image/ImageFormat.h"

namespace platform {
class BandSource;
struct ImageStatus;
}

namespace qlstitch {

class OutputWriter {
public:
    // Checks the extension and that the target's folder takes a new file, before any
    // long work, and makes nothing there yet; throws Failure.
    explicit OutputWriter(const std::string& target, int quality);
    ~OutputWriter();

    // Converts the engine's BMP result into the target's format through a temporary file
    // beside the target and puts it in place; a Ctrl-C or SIGTERM before the rename
    // throws the cancel and leaves the target as it was.
    void Write(const std::string& resultBmp);
    // Whether the target is written from rows in memory (WriteBands) rather than from the
    // engine's BMP file: a JPEG is.
    bool TakesBands() const;
    // The same from the panorama's rows, encoded on all cores.
    void WriteBands(const platform::BandSource& rows);
    // Whether the new panorama is in place: from then on the run has saved, and a stop
    // asked for later changes nothing.
    bool Saved() const { return m_saved; }

private:
    using Encoder = std::function<platform::ImageStatus(const std::string& path)>;
    // Writes the target through the final-image writer as the "writing" stage: the new
    // file put in place, or thrown away with the failure or the cancel thrown.
    void Put(const Encoder& encode);

    std::string m_target;
    platform::ImageFormat m_format;
    int m_quality;
    bool m_saved = false;
};

}  // namespace qlstitch
