/*
 * Sizes the caller's image before its rows are written, and answers false when memory runs out.
 */
#include "Rows.h"

#include <new>

namespace qlstitch {

bool ImageSink::Start(int width, int height)
{
    try {
        m_image.bgr.assign(size_t(width) * size_t(height) * 3, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_image.width = width;
    m_image.height = height;
    return true;
}

}  // namespace qlstitch
