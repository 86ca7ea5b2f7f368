#include "movie/CinepakEncoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "movie/TileCodec.h"
#include "bytes/qlByteOrder.h"

namespace platform {

namespace {

// A vector of the codec: the four luminances of a 2 x 2 cell and the cell's two colour
// differences. A block of 4 x 4 pixels is one vector seen at half resolution (V1) or four (V4).
struct Vec {
    std::array<int16_t, 4> y{};
    int16_t u = 0, v = 0;
    int ySum() const { return y[0] + y[1] + y[2] + y[3]; }
};

// The colour differences weigh as their share of the red, green and blue errors of the cell's
// four pixels would: each of them moves two or three of the primaries of all four.
constexpr int kChromaWeight = 6;
constexpr int kEntries = 256;
// Vectors a codebook is trained on: a sample of the strip's, every k-th, enough for 256
// entries and few enough that training costs less than coding.
constexpr size_t kTrainingVectors = 4096;
constexpr int kTrainingRounds = 4;
// A strip's size is a 16-bit field: its blocks are held to what fits with both codebooks.
constexpr int kMaxBlocksPerStrip = 15000;
constexpr int kMaxStrips = 32;

int Distance(const Vec& a, const Vec& b, int bound)
{
    int d = 0;
    for (int i = 0; i < 4; ++i) {
        const int e = a.y[i] - b.y[i];
        d += e * e;
    }
    if (d >= bound)
        return d;
    const int du = a.u - b.u, dv = a.v - b.v;
    return d + kChromaWeight * (du * du + dv * dv);
}

// Entries sorted by their luminance sum: the squared luminance error of a vector is at least
// the square of the sums' difference over four, so a search stops on either side as soon as
// that bound passes the best error found.
class Codebook {
public:
    void Assign(std::vector<Vec> entries)
    {
        std::sort(entries.begin(), entries.end(), [](const Vec& a, const Vec& b) { return a.ySum() < b.ySum(); });
        m_entries = std::move(entries);
        m_sums.resize(m_entries.size());
        for (size_t i = 0; i < m_entries.size(); ++i)
            m_sums[i] = m_entries[i].ySum();
    }
    const std::vector<Vec>& entries() const { return m_entries; }

    // The nearest entry's index, and its error through `error`.
    int Nearest(const Vec& q, int& error) const
    {
        const int s = q.ySum();
        const int n = int(m_entries.size());
        const int start = int(std::lower_bound(m_sums.begin(), m_sums.end(), s) - m_sums.begin());
        int best = std::numeric_limits<int>::max(), index = 0;
        for (int up = start, down = start - 1; up < n || down >= 0;) {
            if (up < n) {
                const int gap = m_sums[up] - s;
                if (int64_t(gap) * gap >= 4 * int64_t(best))
                    up = n;
                else {
                    const int d = Distance(q, m_entries[up], best);
                    if (d < best)
                        best = d, index = up;
                    ++up;
                }
            }
            if (down >= 0) {
                const int gap = s - m_sums[down];
                if (int64_t(gap) * gap >= 4 * int64_t(best))
                    down = -1;
                else {
                    const int d = Distance(q, m_entries[down], best);
                    if (d < best)
                        best = d, index = down;
                    --down;
                }
            }
        }
        error = best;
        return index;
    }

private:
    std::vector<Vec> m_entries;
    std::vector<int> m_sums;
};

// k-means on a sample of the vectors, started from entries spread evenly over the sample
// sorted by luminance. An entry that loses all its vectors takes the worst-served one.
Codebook Train(const std::vector<Vec>& vectors)
{
    std::vector<Vec> sample;
    const size_t step = std::max<size_t>(1, vectors.size() / kTrainingVectors);
    for (size_t i = 0; i < vectors.size(); i += step)
        sample.push_back(vectors[i]);
    std::vector<Vec> sorted = sample;
    std::sort(sorted.begin(), sorted.end(), [](const Vec& a, const Vec& b) { return a.ySum() < b.ySum(); });
    const size_t count = std::min<size_t>(kEntries, sorted.size());
    std::vector<Vec> entries(count);
    for (size_t k = 0; k < count; ++k)
        entries[k] = sorted[(2 * k + 1) * sorted.size() / (2 * count)];
    Codebook book;
    book.Assign(entries);
    struct Sum {
        std::array<int, 6> total{};
        int count = 0;
    };
    for (int round = 0; round < kTrainingRounds; ++round) {
        std::vector<Sum> sums(book.entries().size());
        int worst = -1, worstError = -1;
        for (size_t i = 0; i < sample.size(); ++i) {
            int error = 0;
            Sum& s = sums[book.Nearest(sample[i], error)];
            for (int c = 0; c < 4; ++c)
                s.total[c] += sample[i].y[c];
            s.total[4] += sample[i].u, s.total[5] += sample[i].v, ++s.count;
            if (error > worstError)
                worstError = error, worst = int(i);
        }
        std::vector<Vec> next(book.entries().size());
        for (size_t k = 0; k < next.size(); ++k) {
            const Sum& s = sums[k];
            if (s.count == 0) {
                next[k] = sample[size_t(worst)];
                continue;
            }
            auto mean = [&s](int c) { return int16_t((2 * s.total[c] + (s.total[c] >= 0 ? s.count : -s.count)) / (2 * s.count)); };
            next[k].y = {mean(0), mean(1), mean(2), mean(3)};
            next[k].u = mean(4), next[k].v = mean(5);
        }
        book.Assign(std::move(next));
    }
    return book;
}

// The tile in the codec's colour space, its sides made multiples of four by repeating the last
// column and row: luminance a pixel, colour differences a 2 x 2 cell.
struct Planes {
    int width = 0, height = 0;  // in pixels, multiples of 4
    std::vector<int16_t> y, u, v;
};

Planes ToPlanes(const RgbImage& tile)
{
    Planes p;
    p.width = (tile.width + 3) / 4 * 4, p.height = (tile.height + 3) / 4 * 4;
    p.y.resize(size_t(p.width) * p.height);
    std::vector<int16_t> bLessY(p.y.size()), rLessY(p.y.size());
    for (int y = 0; y < p.height; ++y) {
        const uint8_t* row = tile.row(std::min(y, tile.height - 1));
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* bgr = row + 3 * std::min(x, tile.width - 1);
            const int b = bgr[0], g = bgr[1], r = bgr[2];
            // The inverse of the decoder's r = y + 2v, g = y - u/2 - v, b = y + 2u.
            const int lum = (2 * r + 4 * g + b + 3) / 7;
            const size_t at = size_t(y) * p.width + x;
            p.y[at] = int16_t(lum);
            bLessY[at] = int16_t(b - lum), rLessY[at] = int16_t(r - lum);
        }
    }
    const int cw = p.width / 2, ch = p.height / 2;
    p.u.resize(size_t(cw) * ch), p.v.resize(size_t(cw) * ch);
    for (int cy = 0; cy < ch; ++cy)
        for (int cx = 0; cx < cw; ++cx) {
            const size_t a = size_t(2 * cy) * p.width + 2 * cx, b = a + p.width;
            // u = (b - y) / 2 averaged over four pixels: the sum over eight, rounded.
            const int su = bLessY[a] + bLessY[a + 1] + bLessY[b] + bLessY[b + 1];
            const int sv = rLessY[a] + rLessY[a + 1] + rLessY[b] + rLessY[b + 1];
            auto round8 = [](int s) { return std::clamp((s >= 0 ? s + 4 : s - 4) / 8, -128, 127); };
            p.u[size_t(cy) * cw + cx] = int16_t(round8(su)), p.v[size_t(cy) * cw + cx] = int16_t(round8(sv));
        }
    return p;
}

Vec CellVector(const Planes& p, int cx, int cy)
{
    const size_t a = size_t(2 * cy) * p.width + 2 * cx;
    Vec c;
    c.y = {p.y[a], p.y[a + 1], p.y[a + p.width], p.y[a + p.width + 1]};
    c.u = p.u[size_t(cy) * (p.width / 2) + cx], c.v = p.v[size_t(cy) * (p.width / 2) + cx];
    return c;
}

// Squared error, in the units of Distance, of a block shown as one vector at half resolution.
int BlockErrorAsV1(const std::array<Vec, 4>& cells, const Vec& one)
{
    int error = 0;
    for (int q = 0; q < 4; ++q) {
        for (int i = 0; i < 4; ++i) {
            const int e = cells[q].y[i] - one.y[q];
            error += e * e;
        }
        const int du = cells[q].u - one.u, dv = cells[q].v - one.v;
        error += kChromaWeight * (du * du + dv * dv);
    }
    return error;
}

Vec HalfResolution(const std::array<Vec, 4>& cells)
{
    Vec one;
    int su = 0, sv = 0;
    for (int q = 0; q < 4; ++q) {
        one.y[q] = int16_t((cells[q].ySum() + 2) / 4);
        su += cells[q].u, sv += cells[q].v;
    }
    one.u = int16_t((su >= 0 ? su + 2 : su - 2) / 4), one.v = int16_t((sv >= 0 ? sv + 2 : sv - 2) / 4);
    return one;
}

// Error a V4 block must save over V1 for each of its three extra bytes: the higher the quality
// asked, the more of the blocks get four vectors.
int ErrorPerByte(uint32_t quality)
{
    if (quality >= kCodecMaxQuality)
        return 0;
    if (quality >= kCodecHighQuality)
        return 24;
    if (quality >= kCodecNormalQuality)
        return 64;
    if (quality >= kCodecLowQuality)
        return 160;
    return 400;
}

void Append16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value >> 8)), out.push_back(uint8_t(value));
}

// A codebook chunk of colour vectors, always 256 entries long (the last repeated), which every
// decoder takes whatever its age.
void AppendCodebook(std::vector<uint8_t>& out, uint16_t id, const std::vector<Vec>& entries)
{
    Append16(out, id);
    Append16(out, 4 + kEntries * 6);
    for (int k = 0; k < kEntries; ++k) {
        const Vec& e = entries[std::min<size_t>(size_t(k), entries.size() - 1)];
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(std::clamp<int>(e.y[i], 0, 255)));
        out.push_back(uint8_t(int8_t(std::clamp<int>(e.u, -128, 127))));
        out.push_back(uint8_t(int8_t(std::clamp<int>(e.v, -128, 127))));
    }
}

// One strip: block rows [firstRow, lastRow) of the planes.
void AppendStrip(std::vector<uint8_t>& out, const Planes& p, int firstRow, int lastRow, int errorPerByte)
{
    const int blocksAcross = p.width / 4;
    std::vector<std::array<Vec, 4>> blocks;
    blocks.reserve(size_t(blocksAcross) * (lastRow - firstRow));
    std::vector<Vec> cells, halves;
    for (int by = firstRow; by < lastRow; ++by)
        for (int bx = 0; bx < blocksAcross; ++bx) {
            std::array<Vec, 4> b = {CellVector(p, 2 * bx, 2 * by), CellVector(p, 2 * bx + 1, 2 * by),
                                    CellVector(p, 2 * bx, 2 * by + 1), CellVector(p, 2 * bx + 1, 2 * by + 1)};
            blocks.push_back(b);
            cells.insert(cells.end(), b.begin(), b.end());
            halves.push_back(HalfResolution(b));
        }
    const Codebook v4 = Train(cells), v1 = Train(halves);

    const size_t start = out.size();
    Append16(out, 0x1000);  // a key strip
    Append16(out, 0);       // its size, once known
    Append16(out, uint32_t(firstRow * 4));
    Append16(out, 0);
    Append16(out, uint32_t(lastRow * 4));
    Append16(out, uint32_t(p.width));
    AppendCodebook(out, 0x2000, v4.entries());
    AppendCodebook(out, 0x2200, v1.entries());

    const size_t vectors = out.size();
    Append16(out, 0x3000);
    Append16(out, 0);
    for (size_t first = 0; first < blocks.size(); first += 32) {
        const size_t flags = out.size();
        out.resize(out.size() + 4, 0);
        uint32_t word = 0;
        for (size_t i = first; i < std::min(blocks.size(), first + 32); ++i) {
            std::array<int, 4> four{};
            int errorV4 = 0;
            for (int q = 0; q < 4; ++q) {
                int e = 0;
                four[q] = v4.Nearest(blocks[i][q], e);
                errorV4 += e;
            }
            int unused = 0;
            const int one = v1.Nearest(halves[i], unused);
            const int errorV1 = BlockErrorAsV1(blocks[i], v1.entries()[size_t(one)]);
            if (errorV1 - errorV4 > 3 * errorPerByte) {
                word |= 0x80000000u >> (i - first);
                for (int q = 0; q < 4; ++q)
                    out.push_back(uint8_t(four[q]));
            } else {
                out.push_back(uint8_t(one));
            }
        }
        qlStoreBE32(out.data() + flags, word);
    }
    qlStoreBE16(out.data() + vectors + 2, uint16_t(uint32_t(out.size() - vectors)));
    qlStoreBE16(out.data() + start + 2, uint16_t(uint32_t(out.size() - start)));
}

}  // namespace

ImageStatus EncodeCinepakTile(const RgbImage& tile, uint32_t spatialQuality, std::vector<uint8_t>& out)
{
    if (tile.empty())
        return ImageStatus::Fail(ImageCode::Unsupported, "the tile is empty");
    if (tile.width > 0xFFFF || tile.height > 0xFFFF)
        return ImageStatus::Fail(ImageCode::Unsupported, "the tile is too large for Cinepak");
    const Planes planes = ToPlanes(tile);
    const int blocksAcross = planes.width / 4, blockRows = planes.height / 4;
    if (blocksAcross > kMaxBlocksPerStrip)
        return ImageStatus::Fail(ImageCode::Unsupported, "the tile is too wide for Cinepak");
    const int rowsPerStrip = std::max(1, kMaxBlocksPerStrip / blocksAcross);
    const int strips = (blockRows + rowsPerStrip - 1) / rowsPerStrip;
    if (strips > kMaxStrips)
        return ImageStatus::Fail(ImageCode::Unsupported, "the tile is too large for Cinepak");
    const int errorPerByte = ErrorPerByte(spatialQuality);

    out.assign(10, 0);
    out[0] = 0;  // every strip brings its own codebooks
    // Coded whole blocks large, as the sample description's decoder expects: it shows the
    // tile's own size of the frame.
    qlStoreBE16(out.data() + 4, uint16_t(uint32_t(planes.width)));
    qlStoreBE16(out.data() + 6, uint16_t(uint32_t(planes.height)));
    qlStoreBE16(out.data() + 8, uint16_t(uint32_t(strips)));
    for (int s = 0; s < strips; ++s)
        AppendStrip(out, planes, s * rowsPerStrip, std::min(blockRows, (s + 1) * rowsPerStrip), errorPerByte);
    const size_t size = out.size();
    out[1] = uint8_t(size >> 16), out[2] = uint8_t(size >> 8), out[3] = uint8_t(size);
    return ImageStatus::Ok();
}

}  // namespace platform
