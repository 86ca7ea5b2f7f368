#include "ReducedCopy.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <sys/mman.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <unistd.h>

#include "ColumnSums.h"
#include "DibHeader.h"
#include "GlobalMemory.h"
#include "image/WindowMean.h"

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
#ifdef MADV_POPULATE_WRITE
    // Every byte is written next: the pages in one call rather than one fault each,
    // which on a virtual machine costs several times as much. Only speed depends on it.
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t from = (reinterpret_cast<uintptr_t>(header) + page - 1) / page * page;
    const uintptr_t to = (reinterpret_cast<uintptr_t>(header) + bytes) / page * page;
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#endif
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

RowReducer::RowReducer(int sourceWidth, int sourceHeight, int width, int height)
    : RowReducer(sourceWidth, sourceHeight, width, height, std::max(sourceHeight, 1))
{
}

RowReducer::RowReducer(int sourceWidth, int sourceHeight, int width, int height, int bandRows)
    : m_sourceWidth(sourceWidth), m_sourceHeight(sourceHeight), m_width(width), m_height(height)
{
    if (sourceWidth <= 0 || sourceHeight <= 0 || width <= 0 || height <= 0 || width > sourceWidth ||
        height > sourceHeight || bandRows <= 0)
        return;
    const ReduceAxis ax(sourceWidth, width), ay(sourceHeight, height);
    m_windowWidth = 2 * ax.half + 1;
    m_windowHeight = 2 * ay.half + 1;
    m_count = uint32_t(m_windowWidth) * uint32_t(m_windowHeight);
    m_firstColumn.resize(size_t(width));
    for (int c = 0; c < width; ++c)
        m_firstColumn[size_t(c)] = ax.Centre(c) - ax.half;
    m_firstRow.resize(size_t(height));
    for (int r = 0; r < height; ++r)
        m_firstRow[size_t(r)] = ay.Centre(r) - ay.half;
    m_bands.resize(size_t((sourceHeight - 1) / bandRows + 1));
    for (size_t i = 0; i < m_bands.size(); ++i) {
        Band& band = m_bands[i];
        band.from = int(i) * bandRows;
        band.to = std::min(sourceHeight, band.from + bandRows);
        // The first window that reaches down into the band; the tops never go down.
        band.nextOpen = int(std::lower_bound(m_firstRow.begin(), m_firstRow.end(), band.from - m_windowHeight + 1) -
                            m_firstRow.begin());
    }
    m_handle = NewDib(width, height, &m_bits);
}

RowReducer::~RowReducer()
{
    if (m_handle)
        GlobalFree(m_handle);
}

namespace {

void AddRow(uint32_t* sums, const uint8_t* row, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        sums[i] += row[i];
}

#ifndef __SSE2__
template <class Sum>
void AddAcrossPlain(const Sum* p, int width, uint32_t* sum)
{
    for (int k = 0; k < width; ++k, p += 3)
        for (int i = 0; i < 3; ++i)
            sum[i] += p[i];
}
#endif

// The sums of a window's columns across, one per channel, into sum[0..2] (sum[3] is
// room): a pixel's three sums and the next one's first are one load of four lanes where
// the processor has the instructions, since the compiler leaves this loop a sum at a
// time; the lanes wrap as the sums one at a time do. p[3 * width] must be readable.
void AddAcross(const uint16_t* p, int width, uint32_t* sum)
{
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    __m128i total = _mm_setzero_si128();
    for (int k = 0; k < width; ++k, p += 3)
        total = _mm_add_epi32(total, _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sum), total);
#else
    AddAcrossPlain(p, width, sum);
#endif
}

void AddAcross(const uint32_t* p, int width, uint32_t* sum)
{
#ifdef __SSE2__
    __m128i total = _mm_setzero_si128();
    for (int k = 0; k < width; ++k, p += 3)
        total = _mm_add_epi32(total, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sum), total);
#else
    AddAcrossPlain(p, width, sum);
#endif
}

}  // namespace

void RowReducer::Add(int which, const uint8_t* row)
{
    if (!m_handle || which < 0 || size_t(which) >= m_bands.size())
        return;
    Band& band = m_bands[size_t(which)];
    if (band.added >= band.to - band.from)
        return;
    const int y = band.from + band.added++;
    const size_t n = size_t(m_sourceWidth) * 3;
    const bool narrow = m_windowHeight <= kNarrowRows;
    // The windows that begin at this row, or above the band at its first row; every
    // open one holds this row.
    for (; band.nextOpen < m_height && m_firstRow[size_t(band.nextOpen)] <= y; ++band.nextOpen) {
        Open open;
        if (!band.spare.empty()) {
            open = std::move(band.spare.back());
            band.spare.pop_back();
        }
        open.row = band.nextOpen;
        // One sum more than the row has, which the sums across read past a row's last
        // pixel and never use.
        if (narrow)
            open.narrow.assign(n + 1, 0);
        else
            open.sums.assign(n + 1, 0u);
        band.open.push_back(std::move(open));
    }
    for (Open& open : band.open) {
        if (narrow)
            AddRowToSums(open.narrow.data(), row, n);
        else
            AddRow(open.sums.data(), row, n);
    }
    while (!band.open.empty() && m_firstRow[size_t(band.open.front().row)] + m_windowHeight - 1 == y) {
        Open& done = band.open.front();
        if (m_firstRow[size_t(done.row)] < band.from) {
            band.cut.push_back(std::move(done));
        } else {
            Close(done);
            band.spare.push_back(std::move(done));
        }
        band.open.pop_front();
    }
}

// The output row from its window's column sums, summed across.
template <typename Sum>
void RowReducer::Close(int row, const Sum* sums)
{
    unsigned char* out = m_bits + size_t(m_height - 1 - row) * Stride(m_width);
    // Held in locals: the byte stores below could otherwise alias the members, which the
    // compiler would then read again for every pixel.
    const int* first = m_firstColumn.data();
    const int width = m_width;
    // A window of one pixel, as a photo not twice the copy's size has, is that pixel.
    if (m_count == 1) {
        for (int c = 0; c < width; ++c, out += 3) {
            const Sum* p = sums + 3 * size_t(first[c]);
            out[0] = static_cast<unsigned char>(p[0]);
            out[1] = static_cast<unsigned char>(p[1]);
            out[2] = static_cast<unsigned char>(p[2]);
        }
        return;
    }
    const platform::WindowMean mean(m_count);
    const int windowWidth = m_windowWidth;
    for (int c = 0; c < width; ++c, out += 3) {
        const Sum* p = sums + 3 * size_t(first[c]);
        uint32_t sum[4] = {0, 0, 0, 0};
        AddAcross(p, windowWidth, sum);
        out[0] = static_cast<unsigned char>(mean(sum[0]));
        out[1] = static_cast<unsigned char>(mean(sum[1]));
        out[2] = static_cast<unsigned char>(mean(sum[2]));
    }
}

void RowReducer::Close(const Open& open)
{
    if (m_windowHeight <= kNarrowRows)
        Close(open.row, open.narrow.data());
    else
        Close(open.row, open.sums.data());
}

void RowReducer::CloseJoined()
{
    const bool narrow = m_windowHeight <= kNarrowRows;
    // By output row; the pieces of one window come from neighbouring bands.
    std::vector<Open> joined;
    auto join = [&](Open& piece) {
        auto at = std::lower_bound(joined.begin(), joined.end(), piece.row,
                                   [](const Open& open, int row) { return open.row < row; });
        if (at == joined.end() || at->row != piece.row) {
            joined.insert(at, std::move(piece));
            return;
        }
        if (narrow)
            for (size_t i = 0; i < at->narrow.size(); ++i)
                at->narrow[i] = uint16_t(at->narrow[i] + piece.narrow[i]);
        else
            for (size_t i = 0; i < at->sums.size(); ++i)
                at->sums[i] += piece.sums[i];
    };
    for (Band& band : m_bands) {
        for (Open& piece : band.cut)
            join(piece);
        for (Open& piece : band.open)
            join(piece);
        band.cut.clear();
        band.open.clear();
    }
    for (const Open& open : joined)
        Close(open);
}

unsigned long RowReducer::Take()
{
    if (!m_handle)
        return 0;
    for (const Band& band : m_bands)
        if (band.added < band.to - band.from)
            return 0;
    CloseJoined();
    const unsigned long handle = m_handle;
    m_handle = 0;
    return handle;
}

unsigned long ReduceToDib(const platform::SharedRows& image, int width, int height)
{
    RowReducer reducer(image.Width(), image.Height(), width, height);
    if (!reducer.ok())
        return 0;
    for (int y = 0; y < image.Height(); ++y)
        reducer.Add(image.Row(y));
    return reducer.Take();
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
