// Pixel rows handed between the decoders, the encoders and the engine's DIBs one at a
// time, so that no whole image has to sit between two of them: rows from the top,
// pixels of three bytes blue, green, red.
#pragma once

#include "Photo.h"

namespace qlstitch {

class RowSink {
public:
    virtual ~RowSink() = default;
    // Makes room for an image of this size; false when there is no memory for it.
    virtual bool Start(int width, int height) = 0;
    virtual unsigned char* Row(int y) = 0;
};

class RowSource {
public:
    virtual ~RowSource() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Row y, asked for from the top down; null when it cannot be had.
    virtual const unsigned char* Row(int y) = 0;
};

class ImageSink : public RowSink {
public:
    explicit ImageSink(Image& image) : m_image(image) {}
    bool Start(int width, int height) override;
    unsigned char* Row(int y) override { return m_image.pixel(0, y); }

private:
    Image& m_image;
};

class ImageSource : public RowSource {
public:
    explicit ImageSource(const Image& image) : m_image(image) {}
    int Width() const override { return m_image.width; }
    int Height() const override { return m_image.height; }
    const unsigned char* Row(int y) override { return m_image.pixel(0, y); }

private:
    const Image& m_image;
};

}  // namespace qlstitch
