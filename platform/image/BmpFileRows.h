// The rows of an uncompressed 24-bit BMP file, read from the file a band at a time so
// that a panorama never has to be held whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "image/ImageRows.h"

namespace platform {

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
    const uint8_t* Row(int y) override;

private:
    bool ReadBand(int first);

    FILE* m_file = nullptr;
    int m_width = 0;
    int m_height = 0;
    bool m_topDown = false;
    uint64_t m_rowsOffset = 0;
    size_t m_stride = 0;
    std::vector<uint8_t> m_band;
    int m_bandFirst = 0;  // top-down index of the band's first row
    int m_bandRows = 0;
};

}  // namespace platform
