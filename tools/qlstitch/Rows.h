// Pixel rows handed between the decoders, the encoders and the engine's DIBs one at a
// time, so that no whole image has to sit between two of them (see image/ImageRows.h).
#pragma once

#include "Photo.h"
#include "image/ImageRows.h"

namespace qlstitch {

using platform::RowSink;
using platform::RowSource;
using ImageSource = platform::RgbImageSource;

class ImageSink : public RowSink {
public:
    explicit ImageSink(Image& image) : m_image(image) {}
    bool Start(int width, int height) override;
    unsigned char* Row(int y) override { return m_image.pixel(0, y); }

private:
    Image& m_image;
};

}  // namespace qlstitch
