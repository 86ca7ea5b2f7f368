// A resize that only picks pixels, and the pixels of a DIB seen through one.
//
// When a DIB is resized by a factor close to 1 every box window of the resize is a
// single pixel, so the resized image is the source with a few rows and columns left
// out. Drawing code that reads pixels through a DibView sees exactly that image without
// it being made: the full-size render meets this for every photo it draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "port/PointTypes.h"

// Target column c is source column columns[c], target row r (from the top) is source
// row rows[r].
struct DibPick {
    std::vector<int> columns;
    std::vector<int> rows;
};

// True when CDib::Create(source, target) would copy single pixels; then *pick says
// which. False for any other resize, which averages windows.
bool SinglePixelPick(const CSize& source, const CSize& target, DibPick* pick);
// True when the pick names a column or a row twice, as one that enlarges does: the image
// it makes then holds more pixels than the image it reads.
bool PickRepeats(const DibPick& pick);

// The pixels of a locked 24-bit image by row and column: pixel (c, r) starts at
// row[r] + column[c]. Seen through a pick, the view has the pick's size.
class DibView {
public:
    // top is row 0 of an image of width x height pixels, stride bytes from row to row
    // (rows further down lie at lower addresses). False when the pick names a pixel
    // outside the image or memory runs out; the view is then empty.
    bool Open(const unsigned char* top, size_t stride, int width, int height,
              const DibPick* pick);

    int width = 0;
    int height = 0;
    // True when the columns are the image's own, 3 bytes apart.
    bool packed = true;
    const unsigned char* const* row = nullptr;
    const uint32_t* column = nullptr;

    const unsigned char* Pixel(int c, int r) const { return row[r] + column[c]; }
    // For a view of an image its holder may change, such as a bend made in place.
    unsigned char* WritablePixel(int c, int r) const
    {
        return const_cast<unsigned char*>(Pixel(c, r));
    }

private:
    std::vector<const unsigned char*> m_rows;
    std::vector<uint32_t> m_columns;
};
