// A private folder (mode 0700) for the files of one run, removed with everything in it
// when the object goes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace platform {
class PrivateTempFolder;
}

namespace qlstitch {

// The folder the run's folder is made in: $TMPDIR when the user set it (an absolute one); else the
// desktop's memory-backed $XDG_RUNTIME_DIR when it is a folder of this user that no one
// else may enter and has leastFree bytes free; else the system's shared-memory folder
// (sharedDir) when it is memory-backed, lets only each file's owner remove it and has
// leastFree bytes free; else "" (the platform's default, /tmp). The photos' copies and
// the panorama pass through it, so memory spares the disk.
std::string ChooseTempBase(const char* tmpdir, const char* runtimeDir, const char* sharedDir,
                           uint64_t leastFree);

// About how many bytes a run's files take: an uncompressed copy of every photo and the
// panorama at scalePercent. JPEGs are measured by their frame headers; any other file is
// taken at four times its length, more than its pixels need.
uint64_t WorkBytesFor(const std::vector<std::string>& photos, double scalePercent);

class TempFolder {
public:
    // Under ChooseTempBase's folder from the environment, for files of about workBytes,
    // after removing the folders that runs which no longer exist left there; throws
    // Failure when it cannot be made.
    explicit TempFolder(uint64_t workBytes = 0);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const;
    std::string File(const std::string& name) const;

    // Removes these files of the folder on a thread of its own while the run goes on:
    // handing a large file's memory back takes a while, and the run no longer needs
    // them. A later call, and the folder before it goes, first wait for the removal.
    // Any file not named by File is left alone.
    void RemoveSoon(const std::vector<std::string>& files);

private:
    std::unique_ptr<platform::PrivateTempFolder> m_folder;
    std::thread m_removing;
};

}  // namespace qlstitch
