#include "files/PrivateTempFolder.h"

#include "temp/qlTempFiles.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string BaseFolder(const std::string& chosen)
{
    if (!chosen.empty())
        return chosen;
    const std::string fromEnvironment = ql::tempDirFromEnvironment();
    return fromEnvironment.empty() ? "/tmp" : fromEnvironment;
}

// The pid in a name "prefix-PID-XXXXXX" as this class makes them; 0 for any other name.
pid_t OwnerOf(const std::string& name, const std::string& prefix)
{
    const std::string head = prefix + "-";
    if (name.compare(0, head.size(), head) != 0)
        return 0;
    const std::string rest = name.substr(head.size());
    size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || dash > 9 || rest.size() != dash + 7)
        return 0;
    for (size_t i = 0; i < rest.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(rest[i]);
        if (i < dash ? !std::isdigit(c) : i > dash && !std::isalnum(c))
            return 0;
    }
    return pid_t(std::atol(rest.substr(0, dash).c_str()));
}

}  // namespace

PrivateTempFolder::PrivateTempFolder(const std::string& prefix, const std::string& base)
{
    // The creator's pid in the name lets a later run tell a folder whose process died; the
    // folder is 0700, so no other user sees the copies of the photos.
    const std::string folder = BaseFolder(base);
    const std::string start = prefix + "-" + std::to_string(getpid()) + "-";
    m_path = ql::makePrivateFolder(folder, start);
    if (m_path.empty())
        m_error = "cannot make a temporary folder (" + folder + "/" + start + "XXXXXX): " + std::strerror(errno);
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

int PrivateTempFolder::RemoveStale(const std::string& prefix, const std::string& chosen)
{
    const std::string base = BaseFolder(chosen);
    std::error_code error;
    int removed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(base, error)) {
        const std::string name = entry.path().filename().string();
        pid_t owner = OwnerOf(name, prefix);
        if (owner <= 0 || owner == getpid())
            continue;
        // Only real folders of this user, never a link someone put there.
        struct stat info;
        if (lstat(entry.path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
            continue;
        // A living process keeps its folder, whatever it is; only "no such process" frees it.
        if (kill(owner, 0) == 0 || errno != ESRCH)
            continue;
        std::error_code ignored;
        if (std::filesystem::remove_all(entry.path(), ignored) > 0)
            ++removed;
    }
    return removed;
}

}  // namespace platform
