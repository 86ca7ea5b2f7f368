// A picture in memory as a decoder's sink. The whole picture is reserved at the start but
// its rows are made (and the memory behind them touched) only as the decoder reaches
// them, so a damaged file that fails early never costs its full declared size.
#pragma once

#include "image/ImageRows.h"
#include "image/RgbImage.h"

namespace platform {

class RgbImageSink : public RowSink {
public:
    explicit RgbImageSink(RgbImage& image) : m_image(image) {}
    bool Start(int width, int height) override;
    // Rows are asked for from the top down.
    uint8_t* Row(int y) override;

private:
    RgbImage& m_image;
};

}  // namespace platform
