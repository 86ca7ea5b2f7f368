#include "files/SiblingTempFile.h"

#include <cstdio>
#include <filesystem>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const char kPartSuffix[] = ".part";
const size_t kUniqueChars = 6;  // what mkstemp puts in place of XXXXXX

mode_t CurrentUmask()
{
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

}  // namespace

SiblingTempFile::SiblingTempFile(std::string target) : m_target(std::move(target))
{
    std::string pattern = m_target + ".partXXXXXX";
    int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return;
    // mkstemp makes the file private; a saved file gets the permissions a newly
    // created one would have.
    fchmod(fd, 0666 & ~CurrentUmask());
    // Held while this object lives: a later writer tells a file in use from one a killed
    // writer left by whether it can take the lock.
    flock(fd, LOCK_EX | LOCK_NB);
    m_lock = fd;
    m_tempPath = pattern;
}

SiblingTempFile::~SiblingTempFile()
{
    discard();
}

void SiblingTempFile::release()
{
    if (m_lock >= 0)
        close(m_lock);
    m_lock = -1;
}

bool SiblingTempFile::commit()
{
    if (m_tempPath.empty())
        return false;
    if (std::rename(m_tempPath.c_str(), m_target.c_str()) != 0)
        return false;
    m_tempPath.clear();
    release();
    return true;
}

void SiblingTempFile::discard()
{
    if (!m_tempPath.empty()) {
        std::remove(m_tempPath.c_str());
        m_tempPath.clear();
    }
    release();
}

int SiblingTempFile::RemoveStale(const std::string& target)
{
    namespace fs = std::filesystem;
    const fs::path targetPath(target);
    const std::string prefix = targetPath.filename().string() + kPartSuffix;
    fs::path folder = targetPath.parent_path();
    if (folder.empty())
        folder = ".";
    std::error_code error;
    int removed = 0;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() != prefix.size() + kUniqueChars || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        // Only this user's regular files, never a link someone put there, and never one that
        // a living writer holds.
        const int fd = open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info;
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
            flock(fd, LOCK_EX | LOCK_NB) == 0 && unlink(entry.path().c_str()) == 0)
            ++removed;
        close(fd);
    }
    return removed;
}

}  // namespace platform
