/*
 * Carries test pictures between memory, files and command-line tools. Pixels go out as binary PPM
 * or raw bytes, a shell command works on the files, and the result is read back or its printed
 * text captured. Shell helpers judge success by a zero exit status, except the one that captures
 * text, which returns whatever was printed. BMP files are assembled byte by byte, and streams are
 * drained in uneven pieces.
 */
#include "ImageTools.h"

#include "ByteWriter.h"
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace devtest {

bool HaveImageMagick()
{
    return std::system("convert -version > /dev/null 2>&1") == 0;
}

Scratch::Scratch()
{
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a literal.
    char pattern[] = "/tmp/devlinea-images-XXXXXX";
    const char* made = mkdtemp(pattern);
    m_path = made != nullptr ? made : "/tmp";
}

Scratch::~Scratch()
{
    std::error_code ignored;
    // When no folder could be made the path is the shared /tmp itself, which must not be deleted.
    if (m_path != "/tmp")
        std::filesystem::remove_all(m_path, ignored);
}

void WritePpm(const std::string& path, const Rgb& image)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << image.width << " " << image.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(image.bytes.data()), static_cast<std::streamsize>(image.bytes.size()));
}

Rgb ReadPpm(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    Rgb image;
    int maximum = 0;
    in >> magic >> image.width >> image.height >> maximum;
    // Exactly one whitespace byte separates the maximum from the pixels; left unread, it would
    // shift every sample by one.
    in.get();
    image.bytes.resize(size_t(image.width) * image.height * 3);
    in.read(reinterpret_cast<char*>(image.bytes.data()), static_cast<std::streamsize>(image.bytes.size()));
    // The stream test also catches a file shorter than its header promises, which yields an empty
    // 0 x 0 image.
    if (magic != "P6" || maximum != 255 || !in)
        return {};
    return image;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    return qltest::readFileBytes(path);
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool Convert(const std::string& arguments)
{
    return std::system(("convert " + arguments + " > /dev/null 2>&1").c_str()) == 0;
}

bool HaveProgram(const std::string& name)
{
    return std::system(("command -v " + name + " > /dev/null 2>&1").c_str()) == 0;
}

std::string Output(const std::string& command)
{
    std::string text;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return text;
    char chunk[4096];
    size_t got = 0;
    while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        text.append(chunk, got);
    pclose(pipe);
    return text;
}

std::string TiffInfo(const std::vector<uint8_t>& file)
{
    // The folder lives until the return value is complete, so tiffinfo has finished before the
    // file goes.
    Scratch scratch;
    WriteFileBytes(scratch.File("info.tif"), file);
    return Output("tiffinfo " + scratch.File("info.tif"));
}

std::vector<uint8_t> HandMadeBmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                                 const std::vector<uint8_t>& extra, const std::vector<std::vector<uint8_t>>& storedRows)
{
    std::vector<uint8_t> pixels;
    for (const auto& row : storedRows) {
        pixels.insert(pixels.end(), row.begin(), row.end());
        // Each row starts at a multiple of four, so padding the total pads the row: 9 bytes become
        // 12.
        while (pixels.size() % 4 != 0)
            pixels.push_back(0);
    }
    // 54 is the 14-byte file header plus the 40-byte info header.
    const uint32_t offset = 54 + static_cast<uint32_t>(extra.size());
    std::vector<uint8_t> out;
    auto u16 = [&](uint32_t v) { out.push_back(uint8_t(v)); out.push_back(uint8_t(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    out.push_back('B');
    out.push_back('M');
    u32(offset + static_cast<uint32_t>(pixels.size()));
    u32(0);
    u32(offset);
    u32(40);
    u32(static_cast<uint32_t>(width));
    u32(static_cast<uint32_t>(height));
    u16(1);
    u16(bits);
    u32(compression);
    u32(static_cast<uint32_t>(pixels.size()));
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    out.insert(out.end(), extra.begin(), extra.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

std::vector<uint8_t> ReadInChunks(qllStream* stream, uint32_t total, const std::vector<uint32_t>& chunks)
{
    std::vector<uint8_t> out(total);
    qllStatus status = 0;
    stream->open(stream->context, QLL_OPEN_READ, &status);
    uint32_t done = 0;
    for (size_t i = 0; done < total && status == 0; ++i) {
        // The last piece is cut to what remains: 10 bytes with chunks 4 and 3 are asked for as 4,
        // 3, 3. The chunk list must not be empty.
        uint32_t length = std::min(chunks[i % chunks.size()], total - done);
        stream->read(stream->context, out.data() + done, &length, &status);
        if (length == 0)
            break;
        done += length;
    }
    stream->close(stream->context, &status);
    out.resize(done);
    return out;
}

}  // namespace devtest
