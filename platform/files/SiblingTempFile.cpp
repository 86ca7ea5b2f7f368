#include "files/SiblingTempFile.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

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
    int fd = mkstemp(pattern.data());
    if (fd < 0)
        return;
    // mkstemp makes the file private; a saved file gets the permissions a newly
    // created one would have.
    fchmod(fd, 0666 & ~CurrentUmask());
    close(fd);
    m_tempPath = pattern;
}

SiblingTempFile::~SiblingTempFile()
{
    discard();
}

bool SiblingTempFile::commit()
{
    if (m_tempPath.empty())
        return false;
    if (std::rename(m_tempPath.c_str(), m_target.c_str()) != 0)
        return false;
    m_tempPath.clear();
    return true;
}

void SiblingTempFile::discard()
{
    if (!m_tempPath.empty()) {
        std::remove(m_tempPath.c_str());
        m_tempPath.clear();
    }
}

}  // namespace platform
