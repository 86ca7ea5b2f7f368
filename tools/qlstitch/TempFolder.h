// A private folder (mode 0700) for the files of one run, removed with everything in it
// when the object goes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class PrivateTempFolder;
}

namespace qlstitch {

// The folder the run's folder is made in: $TMPDIR when the user set it; else the
// desktop's memory-backed $XDG_RUNTIME_DIR when it is a folder of this user that no one
// else may enter and has leastFree bytes free; else "" (the platform's default, /tmp).
// The photos' copies and the panorama pass through it, so memory spares the disk.
std::string ChooseTempBase(const char* tmpdir, const char* runtimeDir, uint64_t leastFree);

class TempFolder {
public:
    // Under ChooseTempBase's folder from the environment, after removing the folders that
    // runs which no longer exist left there; throws Failure when it cannot be made.
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const;
    std::string File(const std::string& name) const;

private:
    std::unique_ptr<platform::PrivateTempFolder> m_folder;
};

}  // namespace qlstitch
