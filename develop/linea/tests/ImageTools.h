// Small images for the image stage tests: RGB rows in memory, PPM files and ImageMagick runs
// in a private scratch folder, and reading a stage stream out in chunks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qllStream.h"

namespace devtest {

struct Rgb {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> bytes;  // top-down rows of width x 3
    uint8_t* at(uint32_t x, uint32_t y) { return &bytes[(size_t(y) * width + x) * 3]; }
    const uint8_t* at(uint32_t x, uint32_t y) const { return &bytes[(size_t(y) * width + x) * 3]; }
};

bool HaveImageMagick();

// A scratch folder of mode 0700, removed with its files.
class Scratch {
public:
    Scratch();
    ~Scratch();
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

void WritePpm(const std::string& path, const Rgb& image);
Rgb ReadPpm(const std::string& path);
std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// Runs convert with the arguments; true on success.
bool Convert(const std::string& arguments);
// True when the program answers on the search path.
bool HaveProgram(const std::string& name);
// Runs a shell command and returns what it wrote on its standard output.
std::string Output(const std::string& command);
// What tiffinfo says of the file's bytes; the caller checks HaveProgram("tiffinfo") first.
std::string TiffInfo(const std::vector<uint8_t>& file);

// A BMP laid out from the format's description: the two headers, then extra (a palette or
// masks), then the rows given in stored order, each padded to four bytes.
std::vector<uint8_t> HandMadeBmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                                 const std::vector<uint8_t>& extra, const std::vector<std::vector<uint8_t>>& storedRows);

// Opens the stream for reading and reads total bytes in chunks of the given sizes, cycling.
std::vector<uint8_t> ReadInChunks(qllStream* stream, uint32_t total, const std::vector<uint32_t>& chunks);

}  // namespace devtest
