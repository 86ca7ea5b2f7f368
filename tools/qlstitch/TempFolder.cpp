#include "TempFolder.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "ExitStatus.h"
#include "files/PrivateTempFolder.h"
#include "image/JpegFormat.h"
#include "temp/qlTempFiles.h"

namespace qlstitch {

namespace {

const char kPrefix[] = "qlstitch";
const char kSharedMemoryDir[] = "/dev/shm";
constexpr long kTmpfsMagic = 0x01021994;

// Memory-backed folders are usually a share of memory; below this much free the run's
// files would not fit for photos of a few tens of megapixels, and the disk serves. A run
// known to need more asks for that, with a quarter to spare.
const uint64_t kLeastMemoryFree = uint64_t(1) << 30;

// Runs that were killed leave their copies of the photos behind; the next run clears
// them before it adds its own.
const char* RemoveStaleFirst(const std::string& base)
{
    platform::PrivateTempFolder::RemoveStale(kPrefix, base);
    if (!base.empty())
        platform::PrivateTempFolder::RemoveStale(kPrefix);
    return kPrefix;
}

bool HasRoom(const char* folder, uint64_t leastFree)
{
    struct statvfs space;
    return statvfs(folder, &space) == 0 && uint64_t(space.f_bavail) * space.f_frsize >= leastFree;
}

// Only an absolute folder owned by this user, closed to everyone else, as the desktop
// makes it: one another user could enter would expose the photos.
bool IsPrivateRuntimeFolder(const char* folder)
{
    if (!folder || folder[0] != '/')
        return false;
    struct stat info;
    return lstat(folder, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & 077) == 0 && access(folder, W_OK | X_OK) == 0;
}

// The shared-memory folder is open to all, like /tmp: the run's own folder in it is
// private, which is safe only where no one may remove or rename another's entries.
bool IsSharedMemoryFolder(const char* folder)
{
    if (!folder || folder[0] != '/')
        return false;
    struct stat info;
    struct statfs kind;
    if (lstat(folder, &info) != 0 || !S_ISDIR(info.st_mode) || statfs(folder, &kind) != 0 ||
        long(kind.f_type) != kTmpfsMagic || access(folder, W_OK | X_OK) != 0)
        return false;
    const bool othersWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return !othersWrite || (info.st_mode & S_ISVTX) != 0;
}

std::string EnvironmentBase(uint64_t workBytes)
{
    const uint64_t leastFree = std::max(kLeastMemoryFree, workBytes + workBytes / 4);
    const std::string tmpdir = ql::tempDirFromEnvironment();
    return ChooseTempBase(tmpdir.c_str(), std::getenv("XDG_RUNTIME_DIR"), kSharedMemoryDir, leastFree);
}

uint64_t PhotoBytes(const std::string& path)
{
    int width = 0, height = 0;
    if (platform::ReadJpegSize(path, &width, &height))
        return uint64_t(width) * uint64_t(height) * 3;
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? uint64_t(info.st_size) * 4 : 0;
}

}  // namespace

std::string ChooseTempBase(const char* tmpdir, const char* runtimeDir, const char* sharedDir,
                           uint64_t leastFree)
{
    if (tmpdir && *tmpdir)
        return tmpdir;
    if (IsPrivateRuntimeFolder(runtimeDir) && HasRoom(runtimeDir, leastFree))
        return runtimeDir;
    if (IsSharedMemoryFolder(sharedDir) && HasRoom(sharedDir, leastFree))
        return sharedDir;
    return "";
}

uint64_t WorkBytesFor(const std::vector<std::string>& photos, double scalePercent)
{
    uint64_t copies = 0;
    for (const std::string& photo : photos)
        copies += PhotoBytes(photo);
    // The panorama is at most about the photos laid side by side, at the output's scale.
    const double scale = std::max(0.0, scalePercent) / 100.0;
    return copies + uint64_t(double(copies) * scale * scale);
}

TempFolder::TempFolder(uint64_t workBytes)
{
    const std::string base = EnvironmentBase(workBytes);
    m_folder = std::make_unique<platform::PrivateTempFolder>(RemoveStaleFirst(base), base);
    if (!m_folder->ok())
        throw Failure(kExitStitchFailed, m_folder->error());
}

TempFolder::~TempFolder()
{
    if (m_removing.joinable())
        m_removing.join();
}

void TempFolder::RemoveSoon(const std::vector<std::string>& files)
{
    // Only files this folder's File made: a photo the engine reads where the user keeps
    // it is given beside them, and must never be taken for one of them.
    std::vector<std::string> own;
    const std::string prefix = path() + "/";
    for (const std::string& file : files)
        if (file.size() > prefix.size() && file.compare(0, prefix.size(), prefix) == 0 &&
            file.find('/', prefix.size()) == std::string::npos && file != prefix + ".." &&
            file != prefix + ".")
            own.push_back(file);
    auto remove = [](const std::vector<std::string>& names) {
        for (const std::string& name : names)
            unlink(name.c_str());
    };
    if (m_removing.joinable())
        m_removing.join();
    try {
        m_removing = std::thread(remove, std::move(own));
    } catch (const std::system_error&) {
        remove(own);  // no thread to be had: the files go now
    }
}

const std::string& TempFolder::path() const { return m_folder->path(); }

std::string TempFolder::File(const std::string& name) const { return m_folder->File(name); }

}  // namespace qlstitch
