// Pixel rows handed between a decoder or an encoder and whatever holds the picture, one
// at a time, so that no whole picture has to sit between the two: rows from the top,
// pixels of three bytes blue, green, red (as in RgbImage).
#pragma once

#include <cstdint>

#include "image/RgbImage.h"

namespace platform {

class RowSink {
public:
    virtual ~RowSink() = default;
    // Makes room for a picture of this size; false when there is no memory for it.
    virtual bool Start(int width, int height) = 0;
    virtual uint8_t* Row(int y) = 0;
};

class RowSource {
public:
    virtual ~RowSource() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Row y, asked for from the top down; null when it cannot be had.
    virtual const uint8_t* Row(int y) = 0;
};

// Rows that can be had in any order: a picture whole in memory or in a mapped file.
class SharedRows {
public:
    virtual ~SharedRows() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Row y from the top, for 0 <= y < Height().
    virtual const uint8_t* Row(int y) const = 0;
};

// The rows of a picture already in memory.
class RgbImageSource : public RowSource {
public:
    explicit RgbImageSource(const RgbImage& image) : m_image(image) {}
    int Width() const override { return m_image.width; }
    int Height() const override { return m_image.height; }
    const uint8_t* Row(int y) override { return m_image.row(y); }

private:
    const RgbImage& m_image;
};

}  // namespace platform
