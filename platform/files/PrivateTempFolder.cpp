#include "files/PrivateTempFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace platform {

PrivateTempFolder::PrivateTempFolder(const std::string& prefix)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    // mkdtemp makes the folder 0700, so no other user sees the copies of the photos.
    if (!mkdtemp(name.data())) {
        m_error = "cannot make a temporary folder (" + pattern + "): " + std::strerror(errno);
        return;
    }
    m_path = name.data();
}

PrivateTempFolder::~PrivateTempFolder()
{
    if (m_path.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

PrivateTempFolder& PrivateTempFolder::Process()
{
    static PrivateTempFolder folder;
    return folder;
}

}  // namespace platform
