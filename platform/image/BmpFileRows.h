// The rows of an uncompressed 24-bit BMP file, read from the file a band at a time so
// that a panorama never has to be held whole: one after another, or as bands that
// several threads read at once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "image/ImageRows.h"
#include "image/JpegBands.h"

namespace platform {

class BmpFileRows : public RowSource, public BandSource {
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
    bool ReadBand(int first, int count, std::vector<uint8_t>& buffer,
                  std::vector<const uint8_t*>& rows) const override;

private:
    FILE* m_file = nullptr;
    const uint8_t* m_map = nullptr;  // the whole file, read-only, when it could be mapped
    size_t m_mapBytes = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_topDown = false;
    uint64_t m_rowsOffset = 0;
    size_t m_stride = 0;
    // The band Row() serves from: its rows, top down, in m_band or in the mapped file.
    std::vector<uint8_t> m_band;
    std::vector<const uint8_t*> m_bandRowsAt;
    int m_bandFirst = 0;  // top-down index of the band's first row
    int m_bandRows = 0;
};

}  // namespace platform
