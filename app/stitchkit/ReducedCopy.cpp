#include "ReducedCopy.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "DibHeader.h"
#include "GlobalMemory.h"

namespace stitchkit {

namespace {

// Half window and window centres along one axis, from a source length to a target
// length. A target of one pixel averages the whole source length, centred; the half
// window never exceeds what fits the source, which only a target of two pixels would
// otherwise break.
struct ReduceAxis {
    int half = 0;
    int last = 0;  // the largest centre whose window fits
    double step = 0;

    ReduceAxis(int source, int target)
    {
        if (target == 1) {
            half = (source - 1) / 2;
            last = half;
            return;
        }
        half = int(std::trunc(double(source) / (target - 1) + 0.5)) / 2;
        half = std::min(half, (source - 1) / 2);
        last = source - 1 - half;
        step = double(source) / target;
    }

    int Centre(int i) const { return std::clamp(int((i + 0.5) * step), half, last); }
};

size_t Stride(int width) { return (size_t(width) * 3 + 3) / 4 * 4; }

// A zero-filled 24-bit DIB of the size, its header written; 0 without memory.
unsigned long NewDib(int width, int height, unsigned char** rows)
{
    const uint64_t bytes = sizeof(BITMAPINFOHEADER) + uint64_t(Stride(width)) * uint64_t(height);
    if (bytes > UINT32_MAX)
        return 0;
    const unsigned long handle = GlobalAlloc(GHND, (unsigned long)bytes);
    if (!handle)
        return 0;
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(handle));
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = 24;
    header->biCompression = BI_RGB;
    header->biSizeImage = uint32_t(Stride(width) * size_t(height));
    *rows = reinterpret_cast<unsigned char*>(header + 1);
    return handle;
}

}  // namespace

unsigned long ReduceToDib(const platform::RgbImage& image, int width, int height)
{
    if (image.empty())
        return 0;
    class Rows : public platform::SharedRows {
    public:
        explicit Rows(const platform::RgbImage& image) : m_image(image) {}
        int Width() const override { return m_image.width; }
        int Height() const override { return m_image.height; }
        const uint8_t* Row(int y) const override { return m_image.row(y); }

    private:
        const platform::RgbImage& m_image;
    };
    return ReduceToDib(Rows(image), width, height);
}

unsigned long ReduceToDib(const platform::SharedRows& image, int width, int height)
{
    if (image.Width() <= 0 || image.Height() <= 0 || width <= 0 || height <= 0 ||
        width > image.Width() || height > image.Height())
        return 0;
    unsigned char* bits = nullptr;
    const unsigned long handle = NewDib(width, height, &bits);
    if (!handle)
        return 0;

    const ReduceAxis ax(image.Width(), width), ay(image.Height(), height);
    const uint32_t count = uint32_t(2 * ax.half + 1) * uint32_t(2 * ay.half + 1);
    std::vector<int> firstColumn(static_cast<size_t>(width));
    for (int c = 0; c < width; ++c)
        firstColumn[size_t(c)] = ax.Centre(c) - ax.half;
    const int windowWidth = 2 * ax.half + 1, windowHeight = 2 * ay.half + 1;
    const size_t stride = Stride(width);
    // Each output row first sums its window's rows into one row of column sums, a pass
    // over whole rows that the compiler runs many bytes at a time; the windows are then
    // summed across from it. Whole-number sums in any order are the same sums.
    std::vector<uint32_t> columns(size_t(image.Width()) * 3);

    for (int r = 0; r < height; ++r) {
        const int top = ay.Centre(r) - ay.half;
        std::fill(columns.begin(), columns.end(), 0u);
        for (int k = 0; k < windowHeight; ++k) {
            const uint8_t* row = image.Row(top + k);
            uint32_t* sums = columns.data();
            for (size_t i = 0, n = columns.size(); i < n; ++i)
                sums[i] += row[i];
        }
        unsigned char* out = bits + size_t(height - 1 - r) * stride;
        for (int c = 0; c < width; ++c, out += 3) {
            const uint32_t* p = columns.data() + 3 * size_t(firstColumn[size_t(c)]);
            uint32_t sum[3] = {0, 0, 0};
            for (int k = 0; k < windowWidth; ++k, p += 3) {
                sum[0] += p[0];
                sum[1] += p[1];
                sum[2] += p[2];
            }
            for (int k = 0; k < 3; ++k)
                out[k] = static_cast<unsigned char>(sum[k] / count);
        }
    }
    return handle;
}

unsigned long CopyToDib(const platform::RgbImage& image)
{
    if (image.empty())
        return 0;
    unsigned char* bits = nullptr;
    const unsigned long handle = NewDib(image.width, image.height, &bits);
    if (!handle)
        return 0;
    const size_t stride = Stride(image.width);
    for (int y = 0; y < image.height; ++y)
        std::memcpy(bits + size_t(image.height - 1 - y) * stride, image.row(y),
                    size_t(image.width) * 3);
    return handle;
}

}  // namespace stitchkit
