// A private folder (mode 0700) for the files of one run, removed with everything in it
// when the object goes.
#pragma once

#include <memory>
#include <string>

namespace platform {
class PrivateTempFolder;
}

namespace qlstitch {

class TempFolder {
public:
    // Under $TMPDIR, else /tmp, after removing the folders that runs which no longer
    // exist left there; throws Failure when it cannot be made.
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
