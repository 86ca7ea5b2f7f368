// Moving pixels between our top-down images and the engine's bottom-up 24-bit DIBs, and
// the rows of the engine's BMP files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Photo.h"
#include "Rows.h"

class CDib;

namespace qlstitch {

// False when the DIB cannot be allocated.
bool ImageToDib(const Image& image, CDib& dib);
// False unless the DIB is 24-bit.
bool DibToImage(CDib& dib, Image& image);

// Decoded rows straight into a new 24-bit DIB, without an image in between.
class DibSink : public RowSink {
public:
    explicit DibSink(CDib& dib) : m_dib(dib) {}
    bool Start(int width, int height) override;
    unsigned char* Row(int y) override;

private:
    CDib& m_dib;
    unsigned char* m_bottom = nullptr;  // the last row of the image, first in the block
    size_t m_stride = 0;
    int m_height = 0;
};

// The rows of an uncompressed 24-bit BMP file, read from the file a band at a time so
// that a panorama never has to be held whole.
class BmpFileRows : public RowSource {
public:
    BmpFileRows() = default;
    ~BmpFileRows() override;
    BmpFileRows(const BmpFileRows&) = delete;
    BmpFileRows& operator=(const BmpFileRows&) = delete;

    // False, with a reason, unless every row the headers describe lies in the file.
    bool Open(const std::string& path, std::string& reason);
    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    const unsigned char* Row(int y) override;

private:
    bool ReadBand(int first);

    FILE* m_file = nullptr;
    int m_width = 0;
    int m_height = 0;
    bool m_topDown = false;
    uint64_t m_rowsOffset = 0;
    size_t m_stride = 0;
    std::vector<unsigned char> m_band;
    int m_bandFirst = 0;  // top-down index of the band's first row
    int m_bandRows = 0;
};

}  // namespace qlstitch
