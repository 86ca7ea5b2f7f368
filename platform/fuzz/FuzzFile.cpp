#include "FuzzFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "image/DecodeLimit.h"

namespace fuzz {

namespace {

struct Folder {
    std::string path;
    Folder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/imagefuzz-XXXXXX";
        if (mkdtemp(pattern.data()))
            path = pattern;
        else
            std::abort();
    }
    ~Folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

const std::string& AsFile(const uint8_t* data, size_t size)
{
    static Folder folder;
    static const std::string file = folder.path + "/input";
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out || (size && std::fwrite(data, 1, size, out) != size) || std::fclose(out) != 0)
        std::abort();
    return file;
}

// The limit a user has, the machine's: a file that makes a reader take more than a
// hostile file should is then a large run, which the fuzzer's memory limits report.
void LimitDecoding() { platform::SetDecodeLimit(0); }

}  // namespace fuzz
