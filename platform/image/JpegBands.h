// A large JPEG encoded on several threads at once. The picture is cut into bands of whole
// rows of 16 x 16 blocks, each band one restart interval, and each band is encoded on its
// own: the file is byte for byte the one a single encoder writes with that restart
// interval, and it decodes to exactly the pixels of a file without restarts. The bands
// depend on the picture's size alone, never on the number of threads.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "image/ImageFile.h"

namespace platform {

// Rows that several threads may read at once, a band at a time.
class BandSource {
public:
    virtual ~BandSource() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Rows first .. first + count - 1, top down: rows[i] points at 3 * Width() bytes of
    // blue, green, red, which may lie in `buffer`. False when they cannot be had.
    virtual bool ReadBand(int first, int count, std::vector<uint8_t>& buffer,
                          std::vector<const uint8_t*>& rows) const = 0;
};

// The rows of a picture in memory.
class RgbImageBands : public BandSource {
public:
    explicit RgbImageBands(const RgbImage& image) : m_image(image) {}
    int Width() const override { return m_image.width; }
    int Height() const override { return m_image.height; }
    bool ReadBand(int first, int count, std::vector<uint8_t>& buffer,
                  std::vector<const uint8_t*>& rows) const override;

private:
    const RgbImage& m_image;
};

// The rows of a 24-bit DIB in memory, stored from the bottom up: `bits` is the lowest
// row, each row `stride` bytes.
class BottomUpBands : public BandSource {
public:
    BottomUpBands(const uint8_t* bits, size_t stride, int width, int height)
        : m_bits(bits), m_stride(stride), m_width(width), m_height(height)
    {
    }
    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    bool ReadBand(int first, int count, std::vector<uint8_t>& buffer,
                  std::vector<const uint8_t*>& rows) const override;

private:
    const uint8_t* m_bits;
    size_t m_stride;
    int m_width;
    int m_height;
};

// Rows per band for a picture of this size: a sixteenth of its pixels, so that a small
// panorama still keeps every core busy, but about kJpegLeastBandBytes at least (a band's
// own encoder costs its set-up) and at most kJpegBandBytes, in whole rows of blocks and
// at least one; never more blocks than a restart interval can count.
int JpegBandRows(int width, int height);
constexpr size_t kJpegBandBytes = size_t(4) << 20;
constexpr size_t kJpegLeastBandBytes = size_t(256) << 10;
constexpr int kJpegBands = 16;

// Called after each band is written, with the rows written so far: in order and one call
// at a time, on whichever thread wrote the band. False stops the encode (the result is
// then WriteFailed).
using JpegBandProgress = std::function<bool(int rowsWritten)>;

// Encodes as WriteJpegRows would, with `threads` threads (0: one per core). A picture of
// a single band is written without restarts, exactly as WriteJpegRows writes it.
ImageStatus WriteJpegBands(const std::string& path, const BandSource& rows,
                           const WriteOptions& options, int threads,
                           const JpegBandProgress& progress = {});

}  // namespace platform
