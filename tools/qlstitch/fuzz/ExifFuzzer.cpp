// JPEG files through the stitching driver's Exif reader: the orientation and the 35 mm focal
// length it takes from a photograph, for several stored sizes.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ExifFocal.h"

namespace {

const std::string& AsFile(const uint8_t* data, size_t size)
{
    static const std::string path = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/exiffuzz-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        return pattern + "/photo.jpg";
    }();
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out || (size && std::fwrite(data, 1, size, out) != size) || std::fclose(out) != 0)
        std::abort();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = AsFile(data, size);
    for (auto [width, height] : {std::pair{4000u, 3000u}, std::pair{1u, 1u}, std::pair{0u, 0u}}) {
        const qlstitch::ExifFacts facts = qlstitch::ReadExifFacts(path, width, height);
        if (facts.orientation < 1 || facts.orientation > 8)
            std::abort();
    }
    return 0;
}
