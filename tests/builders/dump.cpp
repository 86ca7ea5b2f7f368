// Shows the fixtures of the byte-builders: `builders-dump` lists them, `builders-dump NAME` prints
// one as a hex dump, `builders-dump NAME --raw FILE` writes its bytes to FILE.
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "CameraFiles.h"
#include "HexDump.h"

using namespace qltest;

// Returns 0 on success, 1 when the output file cannot be written and 2 for an unknown fixture
// name. Arguments that do not match the four-part --raw form fall through to the hex dump.
int main(int argc, char** argv)
{
    // The lambdas put off building until a fixture is called for, and let builders with default
    // arguments fit one signature.
    const std::map<std::string, std::function<Bytes()>> fixtures = {
        {"kmdr", [] { return minimalKmdrFile(); }},
        {"exif-block", [] { return minimalExifBlock(); }},
        {"jfif-exif-jpeg", [] { return jfifExifJpeg(); }},
        {"xmp-first-jpeg", [] { return xmpFirstJpeg(); }},
        {"jfif-heap-jpeg", [] { return jfifHeapJpeg(); }},
        {"exif-tiff", [] { return exifTiff(); }},
        {"tiff-raw", [] { return tiffRawFile(); }},
        {"maker-note-jpeg", [] { return makerNoteJpeg(); }},
        {"maker-note-jpeg-mm", [] { return makerNoteJpeg(Endian::Big); }},
        {"payload-jpeg", [] { return payloadJpeg(); }},
        {"kmdr-mm", [] { return minimalKmdrFile(Endian::Big); }},
        {"tiff-raw-mm", [] { return tiffRawFile(Endian::Big, 64); }},
        {"not-a-camera-file", [] { return notACameraFile(); }},
    };
    if (argc < 2) {
        // Sizes come from building each fixture in turn; the map lists them in name order.
        for (const auto& [name, make] : fixtures)
            std::printf("%-20s %zu bytes\n", name.c_str(), make().size());
        return 0;
    }
    const auto it = fixtures.find(argv[1]);
    if (it == fixtures.end()) {
        std::fprintf(stderr, "no fixture named %s\n", argv[1]);
        return 2;
    }
    const Bytes bytes = it->second();
    if (argc == 4 && std::strcmp(argv[2], "--raw") == 0) {
        // Binary mode keeps newline bytes from being translated on platforms that do so.
        FILE* f = std::fopen(argv[3], "wb");
        // A short write counts as a failure, just like a file that does not open.
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", argv[3]);
            return 1;
        }
        std::fclose(f);
        return 0;
    }
    std::fputs(hexDump(bytes).c_str(), stdout);
    return 0;
}
