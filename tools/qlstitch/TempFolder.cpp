#include "TempFolder.h"

#include <cstdlib>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "ExitStatus.h"
#include "files/PrivateTempFolder.h"

namespace qlstitch {

namespace {

const char kPrefix[] = "qlstitch";

// The runtime folder is usually a small share of memory; below this much free the run's
// files would not fit it for photos of a few tens of megapixels, and the disk serves.
const uint64_t kLeastRuntimeFree = uint64_t(1) << 30;

// Runs that were killed leave their copies of the photos behind; the next run clears
// them before it adds its own.
const char* RemoveStaleFirst(const std::string& base)
{
    platform::PrivateTempFolder::RemoveStale(kPrefix, base);
    if (!base.empty())
        platform::PrivateTempFolder::RemoveStale(kPrefix);
    return kPrefix;
}

std::string EnvironmentBase()
{
    return ChooseTempBase(std::getenv("TMPDIR"), std::getenv("XDG_RUNTIME_DIR"), kLeastRuntimeFree);
}

}  // namespace

std::string ChooseTempBase(const char* tmpdir, const char* runtimeDir, uint64_t leastFree)
{
    if (tmpdir && *tmpdir)
        return tmpdir;
    // Only an absolute folder owned by this user, closed to everyone else, as the
    // desktop makes it: one another user could enter would expose the photos.
    if (!runtimeDir || runtimeDir[0] != '/')
        return "";
    struct stat info;
    if (lstat(runtimeDir, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
        (info.st_mode & 077) != 0 || access(runtimeDir, W_OK | X_OK) != 0)
        return "";
    struct statvfs space;
    if (statvfs(runtimeDir, &space) != 0 || uint64_t(space.f_bavail) * space.f_frsize < leastFree)
        return "";
    return runtimeDir;
}

TempFolder::TempFolder()
{
    const std::string base = EnvironmentBase();
    m_folder = std::make_unique<platform::PrivateTempFolder>(RemoveStaleFirst(base), base);
    if (!m_folder->ok())
        throw Failure(kExitStitchFailed, m_folder->error());
}

TempFolder::~TempFolder() = default;

const std::string& TempFolder::path() const { return m_folder->path(); }

std::string TempFolder::File(const std::string& name) const { return m_folder->File(name); }

}  // namespace qlstitch
