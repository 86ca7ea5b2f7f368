#include "TempFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "ExitStatus.h"

namespace qlstitch {

TempFolder::TempFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/qlstitch-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    // mkdtemp makes the folder 0700, so no other user sees the photos' copies.
    if (!mkdtemp(name.data()))
        throw Failure(kExitStitchFailed,
                      "cannot make a temporary folder (" + pattern + "): " + std::strerror(errno));
    m_path = name.data();
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

}  // namespace qlstitch
