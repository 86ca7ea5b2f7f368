#include "image/RgbImageSink.h"

#include <algorithm>
#include <new>

namespace platform {

namespace {

// Rows made at a time: few enough calls, little memory ahead of the decoder.
constexpr size_t kBandRows = 64;

}  // namespace

bool RgbImageSink::Start(int width, int height)
{
    m_image = RgbImage();
    try {
        m_image.bgr.reserve(size_t(width) * size_t(height) * 3);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_image.width = width;
    m_image.height = height;
    return true;
}

uint8_t* RgbImageSink::Row(int y)
{
    const size_t stride = size_t(m_image.width) * 3;
    if (m_image.bgr.size() < (size_t(y) + 1) * stride)
        m_image.bgr.resize(std::min(size_t(m_image.height), size_t(y) + kBandRows) * stride);
    return m_image.row(y);
}

}  // namespace platform
