// Fixtures for the DIB tests: a private temporary folder, BMP files built byte by byte,
// and pixel access through the block layout itself (independent of CDib's addressing).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ByteWriter.h"
#include "dib/CDib.h"
#include "GlobalMemory.h"

namespace dibtest {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "dibtest-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            fs::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& path() const { return m_path; }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    fs::path m_path;
};

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::string ReadFile(const std::string& path)
{
    return qltest::readFileText(path);
}

inline void Put16(std::string& s, size_t at, uint32_t v)
{
    s[at] = char(v & 0xFF);
    s[at + 1] = char((v >> 8) & 0xFF);
}

inline void Put32(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + i] = char((v >> (8 * i)) & 0xFF);
}

inline uint32_t Get32(const std::string& s, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | uint8_t(s[at + i]);
    return v;
}

// The byte of channel c of the pixel in column x, row y from the top.
inline uint8_t PatternByte(int x, int y, int c)
{
    return uint8_t(x * 31 + y * 17 + c * 7 + 1);
}

inline uint32_t RowBytes(int width, int bitCount)
{
    return uint32_t((width * bitCount + 31) / 32 * 4);
}

struct BmpLayout {
    int32_t width = 3;
    int32_t height = 2;  // negative: rows stored top-down
    uint16_t bitCount = 24;
    uint32_t headerSize = 40;
    uint32_t compression = 0;
    int64_t sizeImage = -1;  // -1: the rows' size
    uint32_t colors = 0;     // colour-table entries, also written as biClrUsed
    uint32_t gap = 0;        // bytes between the colour table and the rows
    int64_t offBits = -1;    // -1: where the rows really start
    const char* magic = "BM";
    size_t cut = 0;  // bytes removed from the end of the file
    bool noRows = false;  // the headers only, for sizes whose rows cannot be built
};

// A BMP file whose pixel bytes follow PatternByte (byte index per pixel for 16 and
// 32 bits) and whose row padding is 0xEE.
inline std::string BuildBmp(const BmpLayout& s)
{
    const int rows = s.height < 0 ? -s.height : s.height;
    const uint32_t rowBytes = s.width > 0 ? RowBytes(s.width, s.bitCount) : 0;
    const uint32_t pixelBytes = rowBytes * uint32_t(rows);
    const uint32_t rowsAt = 14 + s.headerSize + 4 * s.colors + s.gap;

    std::string f(rowsAt, '\0');
    f[0] = s.magic[0];
    f[1] = s.magic[1];
    Put32(f, 2, rowsAt + pixelBytes);
    Put32(f, 10, s.offBits < 0 ? rowsAt : uint32_t(s.offBits));
    Put32(f, 14, s.headerSize);
    if (s.headerSize >= 40) {
        Put32(f, 18, uint32_t(s.width));
        Put32(f, 22, uint32_t(s.height));
        Put16(f, 26, 1);
        Put16(f, 28, s.bitCount);
        Put32(f, 30, s.compression);
        Put32(f, 34, s.sizeImage < 0 ? pixelBytes : uint32_t(s.sizeImage));
        Put32(f, 46, s.colors);
        Put32(f, 50, s.colors);
    }
    for (size_t i = 14 + s.headerSize; i < rowsAt; ++i)
        f[i] = char(0xA5);  // colour table and gap: bytes that must not reach the pixels

    const int bytesPerPixel = s.bitCount / 8;
    for (int stored = 0; !s.noRows && stored < rows; ++stored) {
        const int y = s.height < 0 ? stored : rows - 1 - stored;
        std::string row(rowBytes, char(0xEE));
        for (int x = 0; bytesPerPixel > 0 && x < s.width; ++x)
            for (int c = 0; c < bytesPerPixel; ++c)
                row[size_t(x * bytesPerPixel + c)] = char(PatternByte(x, y, c));
        f += row;
    }
    f.resize(f.size() - std::min(s.cut, f.size()));
    return f;
}

inline const unsigned char* Block(unsigned long hDib)
{
    return static_cast<const unsigned char*>(GlobalLock(hDib));
}

// Byte c of pixel (x, y from the top) of a 24-bit DIB without colour table.
inline unsigned char& BlockPixel(unsigned long hDib, int x, int y, int c)
{
    auto* block = static_cast<unsigned char*>(GlobalLock(hDib));
    auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(block);
    uint32_t rowBytes = RowBytes(header->biWidth, 24);
    return block[40 + rowBytes * uint32_t(header->biHeight - 1 - y) + uint32_t(3 * x + c)];
}

// A 24-bit DIB whose pixel bytes are given by value(x, y, c).
template <class F>
void FillDib(CDib& dib, int width, int height, F value)
{
    ASSERT_TRUE(dib.Create(CSize(width, height), 24));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                BlockPixel(dib.m_hDib, x, y, c) = static_cast<unsigned char>(value(x, y, c));
}

}  // namespace dibtest
