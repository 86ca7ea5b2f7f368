// Preloaded into a qlstitch run by the tests: sends the run a SIGINT at one moment of its save,
// named by QLTEST_SIGNAL_AT: "close" just before the finished temporary file is closed (so
// before it is put in place), "rename" just after it has been renamed over the target.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool At(const char* moment)
{
    const char* wanted = std::getenv("QLTEST_SIGNAL_AT");
    return wanted && std::strcmp(wanted, moment) == 0;
}

bool IsTemporaryOutput(const std::string& path) { return path.find(".part") != std::string::npos; }

std::string PathOf(FILE* file)
{
    char link[64], path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fileno(file));
    const ssize_t length = readlink(link, path, sizeof path - 1);
    return length > 0 ? std::string(path, size_t(length)) : std::string();
}

template <typename Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fclose(FILE* file)
{
    static auto next = Next<int (*)(FILE*)>("fclose");
    if (file && At("close") && IsTemporaryOutput(PathOf(file)))
        raise(SIGINT);
    return next(file);
}

extern "C" int rename(const char* from, const char* to)
{
    static auto next = Next<int (*)(const char*, const char*)>("rename");
    const int result = next(from, to);
    if (result == 0 && At("rename") && IsTemporaryOutput(from))
        raise(SIGINT);
    return result;
}
