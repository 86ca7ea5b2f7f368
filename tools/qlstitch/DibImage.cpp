/*
 * Copies whole 24-bit images between Image and CDib, reversing the row order on the way because
 * the two store rows from opposite ends. Both directions hold the DIB's lock while they use its
 * bits and release it before returning.
 */
#include "DibImage.h"

#include <cstring>

#include "dib/CDib.h"

namespace qlstitch {

namespace {
// DIB rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and a stride of 16.
size_t DibStride(int width) { return (size_t(width) * 3 + 3) / 4 * 4; }
}  // namespace

bool ImageToDib(const Image& image, CDib& dib)
{
    if (!dib.Create(CSize(image.width, image.height), 24) || !dib.LockDibHandle())
        return false;
    unsigned char* bits = dib.FindDibBits();
    size_t stride = DibStride(image.width);
    for (int y = 0; y < image.height; ++y)
        std::memcpy(bits + size_t(image.height - 1 - y) * stride, image.pixel(0, y),
                    size_t(image.width) * 3);
    dib.UnlockDibHandle();
    return true;
}

bool DibToImage(CDib& dib, Image& image)
{
    if (!dib.m_hDib || !dib.LockDibHandle())
        return false;
    CSize size = dib.GetDimensions();
    bool usable = dib.m_lpbi && dib.m_lpbi->biBitCount == 24 && size.cx > 0 && size.cy > 0;
    if (!usable) {
        dib.UnlockDibHandle();
        return false;
    }
    image.width = size.cx;
    image.height = size.cy;
    // The buffer must have its full size before pixel() hands out row addresses to copy into.
    image.bgr.assign(size_t(size.cx) * size.cy * 3, 0);
    const unsigned char* bits = dib.FindDibBits();
    size_t stride = DibStride(size.cx);
    for (int y = 0; y < size.cy; ++y) {
        std::memcpy(image.pixel(0, y), bits + size_t(size.cy - 1 - y) * stride,
                    size_t(size.cx) * 3);
    }
    dib.UnlockDibHandle();
    return true;
}

}  // namespace qlstitch
