#include "temp/qlTempFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Removes the folder and whatever the process left in it when this copy of the helpers is
// unloaded or the process ends.
class PrivateFolder {
public:
    const std::string& path()
    {
        std::call_once(m_once, [this] { create(); });
        return m_path;
    }

    ~PrivateFolder()
    {
        // A child made by fork that exits without exec must not take the parent's files along.
        if (m_path.empty() || getpid() != m_creator)
            return;
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

private:
    void create()
    {
        m_path = ql::makePrivateFolder(ql::tempDirFromEnvironment(), "panoquilt-");
        m_creator = getpid();
    }

    std::once_flag m_once;
    std::string m_path;
    pid_t m_creator = 0;
};

PrivateFolder g_folder;

int32_t nameSeed()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    timespec ticks{};
    clock_gettime(CLOCK_MONOTONIC, &ticks);
    const uint32_t seconds = static_cast<uint32_t>(now.tv_sec);
    const uint32_t sixtieths = static_cast<uint32_t>(ticks.tv_sec * 60 + ticks.tv_nsec / 16666667);
    // Random bits keep the names of spilled data from being guessed ahead of their creation;
    // the clock alone is the fallback when the system has none to give.
    uint32_t noise = 0;
    if (getrandom(&noise, sizeof noise, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof noise))
        noise = 0;
    return static_cast<int32_t>((seconds + sixtieths) ^ noise);
}

}  // namespace

std::string ql::privateTempFolder()
{
    return g_folder.path();
}

std::string ql::tempDirFromEnvironment()
{
    const char* base = std::getenv("TMPDIR");
    return base != nullptr && base[0] == '/' ? base : "";
}

std::string ql::makePrivateFolder(const std::string& base, const std::string& prefix)
{
    std::string root = base.empty() ? "/tmp" : base;
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    std::string pattern = root + "/" + prefix + "XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return "";
    // mkdtemp makes it 0700 already; a umask cannot take more, but say it for the reader.
    chmod(pattern.c_str(), 0700);
    return pattern;
}

extern "C" void qlMakeTempFileName(char* out, uint16_t capacity, int32_t* error)
{
    int32_t ignored = 0;
    int32_t& result = error != nullptr ? *error : ignored;
    result = QL_TEMP_NAME_ERROR;
    if (out == nullptr)
        return;
    // Room for the path and its terminator.
    const size_t longest = capacity == 0 ? 0 : static_cast<size_t>(capacity) - 1;
    const std::string& folder = g_folder.path();
    if (folder.empty() || folder.size() + 1 > longest)
        return;

    int32_t seed = nameSeed();
    // Only a name already taken moves on to the next number; any other failure is final.
    for (int attempt = 0; attempt < 100000; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "%d.tmp", static_cast<int>(seed));
        const std::string path = folder + "/" + name;
        if (path.size() > longest)
            return;
        const int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            close(fd);
            std::memcpy(out, path.c_str(), path.size() + 1);
            result = 0;
            return;
        }
        if (errno != EEXIST)
            return;
        seed = static_cast<int32_t>(static_cast<uint32_t>(seed) + 1);
    }
}
