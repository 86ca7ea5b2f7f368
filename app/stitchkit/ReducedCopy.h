// The reduced copies of the photographs that the engine registers and previews: 24-bit
// packed DIBs in memory handles, bottom-up rows as the engine reads them.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "image/ImageRows.h"
#include "image/RgbImage.h"

namespace stitchkit {

// A box-averaged copy of the image at width x height (at most the image's size); 0 when
// the image is empty, the size is not positive or there is no memory. The caller owns
// the handle (GlobalFree).
//
// The engine measures every angle on these copies as on the photograph scaled by
// width / image width, so each target pixel averages the source span it stands for,
// centred on that span's middle; only the windows at the edges are moved in to stay
// inside the image.
unsigned long ReduceToDib(const platform::RgbImage& image, int width, int height);
// The same from rows wherever they are, such as the photograph's BMP file.
unsigned long ReduceToDib(const platform::SharedRows& image, int width, int height);

// The same copy made from rows handed over from the top down as a decoder gives them,
// so that the picture need not be whole anywhere to be reduced: each row is summed into
// the windows it belongs to while it is still in the cache.
//
// The rows may also come in bands of a given height from the top, as decoders that run
// at once on several threads give them: each band sums its own rows, closes the output
// rows whose windows lie inside it, and keeps the column sums of the windows that reach
// past its ends, which are joined once every band is done. Whole-number sums add up the
// same in any grouping, so the copy is the one the rows from the top make.
class RowReducer {
public:
    // From a source of sourceWidth x sourceHeight to width x height, under the same
    // rules as ReduceToDib; not ok() when they break them or there is no memory.
    RowReducer(int sourceWidth, int sourceHeight, int width, int height);
    // The same from bands of bandRows source rows (the last one the rest), bandRows > 0.
    RowReducer(int sourceWidth, int sourceHeight, int width, int height, int bandRows);
    ~RowReducer();
    RowReducer(const RowReducer&) = delete;
    RowReducer& operator=(const RowReducer&) = delete;

    bool ok() const { return m_handle != 0; }
    // The source's next row, sourceWidth pixels of three bytes, of one band only.
    void Add(const uint8_t* row) { Add(0, row); }
    // The next row of band `band`, from its top down. Rows of different bands may be
    // added at once from several threads; the rows of one band from one at a time.
    void Add(int band, const uint8_t* row);
    // The copy once every source row was added, handed to the caller; 0 before then
    // or when not ok().
    unsigned long Take();

private:
    // Column sums of a window no taller than this fit 16 bits, which halves what every
    // row's pass reads and writes.
    static constexpr int kNarrowRows = 65535 / 255;
    struct Open {
        int row;                       // the output row
        std::vector<uint16_t> narrow;  // its window's column sums so far, when they fit
        std::vector<uint32_t> sums;    // or else
    };
    // The source rows from .. to - 1 and the windows they are summed into.
    struct Band {
        int from = 0, to = 0;
        int added = 0;     // rows so far
        int nextOpen = 0;  // the next output row whose window has not begun here
        std::deque<Open> open;
        std::vector<Open> spare;
        std::vector<Open> cut;  // windows begun above the band, summed over its rows
    };
    template <typename Sum>
    void Close(int row, const Sum* sums);
    // The output row of a window whose sums are complete.
    void Close(const Open& open);
    // The windows that reach past a band's ends, their sums over all bands, closed.
    void CloseJoined();

    unsigned long m_handle = 0;
    unsigned char* m_bits = nullptr;
    int m_sourceWidth, m_sourceHeight, m_width, m_height;
    int m_windowWidth = 0, m_windowHeight = 0;
    uint32_t m_count = 0;
    // Where the window of each output column and of each output row begins.
    std::vector<int> m_firstColumn;
    std::vector<int> m_firstRow;
    std::vector<Band> m_bands;
};

// The image as it is, in a new DIB handle; 0 when it is empty or there is no memory.
unsigned long CopyToDib(const platform::RgbImage& image);

}  // namespace stitchkit
