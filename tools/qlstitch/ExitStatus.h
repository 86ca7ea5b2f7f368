// The exit statuses of qlstitch, one per kind of failure, and the error that carries
// one from wherever a run fails back to main.
#pragma once

#include <stdexcept>
#include <string>

namespace qlstitch {

enum ExitStatus {
    kExitOk = 0,
    kExitStitchFailed = 1,    // the engine failed for another reason
    kExitUsage = 2,           // bad command line
    kExitUnreadablePhoto = 3, // missing, unreadable, truncated or corrupt photo
    kExitUnsupportedFormat = 4,
    kExitTooFewPhotos = 5,
    kExitSizesDiffer = 6,
    kExitUnsuitablePhotos = 7, // too small, too narrow, focal lengths that do not fit
    kExitNoFocalLength = 8,
    kExitNoOverlap = 9,       // the photographs could not be joined
    kExitOutputNotWritable = 10,
    kExitOutOfMemory = 11,
    kExitCancelled = 130,     // Ctrl-C, as shells report SIGINT
};

struct ExitStatusRow {
    ExitStatus status;
    const char* meaning;
};

// Every status with a short meaning, in the order --help lists them.
const ExitStatusRow* ExitStatusTable(int* count);

class Failure : public std::runtime_error {
public:
    Failure(ExitStatus status, const std::string& message)
        : std::runtime_error(message), m_status(status) {}
    ExitStatus status() const { return m_status; }

private:
    ExitStatus m_status;
};

}  // namespace qlstitch
