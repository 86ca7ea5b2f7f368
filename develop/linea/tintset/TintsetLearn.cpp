// Learning a table from a source picture and a target picture of the same scene: both are
// smoothed, the mean source and target colour of each grid cell gathered, the differences
// turned into shifts per node, spread between neighbours, kept neutral on the grey axis and
// packed as luminance and colour differences.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "TintsetTable.h"
#include "memory/qlHandleMemory.h"

namespace devlib {

namespace {

constexpr double kNodeSpacing = 32.0;  // on the working scale of 4/5 of a byte
constexpr double kLargestShift = 50.0;
// Share of the picture's pixels that a cell's sample count must exceed before its means are used.
constexpr double kThresholdShare = 0.0003;

struct Colour {
    double c[3];
};

// Sums per cell, not means; qlDevSolveTintsetGrid divides them by count. Both pictures are filed
// under the cell of the source colour.
struct Statistics {
    Colour source[kTintsetCells];
    Colour target[kTintsetCells];
    double count[kTintsetCells];
};

using Grid = Colour[kTintsetCells];

double Length(const Colour& v)
{
    return std::sqrt(v.c[0] * v.c[0] + v.c[1] * v.c[1] + v.c[2] * v.c[2]);
}

// Red is the most significant index: r 1, g 2, b 3 gives 81 + 18 + 3 = 102. The stored table runs
// the other way, see qlDevPackTintsetTable.
uint32_t Cell(uint32_t r, uint32_t g, uint32_t b)
{
    return r * 81 + g * 9 + b;
}

// The colour a grid node stands for. Node 8 lies at 256, just outside a byte; limited brings it to
// 255 so that it can be compared with clamped grid values.
Colour Node(uint32_t n, bool limited)
{
    const uint32_t i[3] = {n / 81, n / 9 % 9, n % 9};
    Colour c{};
    for (int k = 0; k < 3; ++k)
        c.c[k] = limited ? std::min(kNodeSpacing * i[k], 255.0) : kNodeSpacing * i[k];
    return c;
}

// The cell of the 3 x 3 x 3 block around n (n included) whose weighed value is longest; blue
// offsets outermost, red innermost, each from -1 to +1, a later cell winning a tie.
template <class Weighed>
uint32_t Winner(uint32_t n, Weighed weighed, double* distance)
{
    const int i[3] = {int(n / 81), int(n / 9 % 9), int(n % 9)};
    // Any length beats -1, so the first neighbour inside the grid sets winner and distance. If all
    // values are zero, the last neighbour wins: for an inner cell that is (+1, +1, +1) at distance
    // 1.73.
    double best = -1;
    uint32_t winner = n;
    for (int db = -1; db <= 1; ++db)
        for (int dg = -1; dg <= 1; ++dg)
            for (int dr = -1; dr <= 1; ++dr) {
                const int r = i[0] + dr, g = i[1] + dg, b = i[2] + db;
                if (r < 0 || g < 0 || b < 0 || r > 8 || g > 8 || b > 8)
                    continue;
                const double d = std::sqrt(double(dr * dr + dg * dg + db * db));
                const uint32_t m = Cell(uint32_t(r), uint32_t(g), uint32_t(b));
                const double length = weighed(m, d);
                if (length >= best) {
                    best = length;
                    winner = m;
                    *distance = d;
                }
            }
    return winner;
}

// (own + other / 2^d) / (1 + 1 / 2^d)
Colour Blend(const Colour& own, const Colour& other, double d)
{
    // The weight is 1 at distance 0 and 1/2 at distance 1: own 0 and other 30 at distance 1 give
    // 15 / 1.5 = 10. A cell blended with itself is unchanged.
    const double w = std::pow(2.0, -d);
    Colour out{};
    for (int k = 0; k < 3; ++k)
        out.c[k] = (own.c[k] + other.c[k] * w) / (1 + w);
    return out;
}

// One row read, scaled by 4/5 and smoothed across with the weights 1, 4, 6, 4, 1.
int32_t qlDevReadSmoothedRow(qllStream* stream, uint8_t* row, uint32_t bytes)
{
    if (stream == nullptr || row == nullptr || stream->read == nullptr)
        return 98;
    qllStatus status = 0;
    // length goes in as the bytes wanted and comes back as the bytes delivered. A short row is no
    // error: its missing end is filled with zeros.
    uint32_t length = bytes;
    stream->read(stream->context, row, &length, &status);
    if (status != 0)
        return status;
    if (length < bytes)
        std::memset(row + length, 0, bytes - length);
    const uint32_t n = length / 3;
    // Whole-number scaling that drops the remainder: 255 becomes 204 and 128 becomes 102.
    for (uint32_t i = 0; i < n * 3; ++i)
        row[i] = static_cast<uint8_t>(4 * row[i] / 5);
    if (n < 5)
        return 0;
    // The filter reads from a copy because it writes into row; in place, the two pixels to the
    // left would already be smoothed. The first and last two pixels are scaled only.
    std::vector<uint8_t> scaled(row, row + n * 3);
    for (uint32_t x = 2; x + 2 < n; ++x)
        for (uint32_t k = 0; k < 3; ++k) {
            const auto p = [&](uint32_t at) { return uint32_t(scaled[at * 3 + k]); };
            row[x * 3 + k] = static_cast<uint8_t>((p(x - 2) + 4 * p(x - 1) + 6 * p(x) + 4 * p(x + 1) + p(x + 2)) / 16);
        }
    return 0;
}

// The same 1, 4, 6, 4, 1 weights applied down the column. They add up to 16, so the shift by 4
// restores the scale.
void qlDevSmoothRows(uint32_t pixels, const uint8_t* const rows[5], uint8_t* out)
{
    for (uint32_t i = 0; i < pixels * 3; ++i)
        out[i] = static_cast<uint8_t>((rows[0][i] + 4 * rows[1][i] + 6 * rows[2][i] + 4 * rows[3][i] + rows[4][i]) >> 4);
}

// Takes every second pixel of a row pair and adds both colours to the sums of one cell.
void qlDevAccumulatePairs(uint32_t width, const uint8_t* source, const uint8_t* target, Statistics& stats)
{
    for (uint32_t x = 0; x < width; x += 2) {
        const uint8_t* s = source + 3 * x;
        const uint8_t* t = target + 3 * x;
        const double dr = s[0] - t[0], dg = s[1] - t[1], db = s[2] - t[2];
        // The differences are whole numbers, so a length below 1 means equal pixels. These are
        // left out, and a cell where the pictures agree gathers no count.
        if (std::sqrt(dr * dr + dg * dg + db * db) < 1)
            continue;
        // Adding 16 picks the nearest node: 100 gives 116 / 32 = 3, the node at 96. Scaled bytes
        // end at 204, which gives 6, so nodes 7 and 8 get no samples and depend on their
        // neighbours.
        const uint32_t n = Cell((s[0] + 16u) / 32, (s[1] + 16u) / 32, (s[2] + 16u) / 32);
        for (int k = 0; k < 3; ++k) {
            stats.source[n].c[k] += s[k];
            stats.target[n].c[k] += t[k];
        }
        stats.count[n] += 1;
    }
}

// Blends the residual of each cell, its distance from the node's own colour, with the longest
// residual around it. Here the search ignores distance; only Blend weighs it.
void qlDevSpreadGridShifts(Grid& grid)
{
    // Residuals are all taken before the grid changes, so the result does not depend on the order
    // in which cells are visited.
    std::vector<Colour> residual(kTintsetCells), next(kTintsetCells);
    for (uint32_t m = 0; m < kTintsetCells; ++m) {
        // The limited node is needed because the grid was clamped: an unshifted top node holds 255
        // and must give a residual of 0, not 1.
        const Colour node = Node(m, true);
        for (int k = 0; k < 3; ++k)
            residual[m].c[k] = node.c[k] - grid[m].c[k];
    }
    for (uint32_t n = 0; n < kTintsetCells; ++n) {
        double d = 0;
        const uint32_t w = Winner(n, [&](uint32_t m, double) { return Length(residual[m]); }, &d);
        const Colour blended = Blend(residual[n], residual[w], d);
        const Colour node = Node(n, true);
        for (int k = 0; k < 3; ++k)
            next[n].c[k] = node.c[k] - blended.c[k];
    }
    std::copy(next.begin(), next.end(), grid);
}

// Sets the nine diagonal nodes to grey, then reduces the shift of these nodes and their direct
// neighbours along the axes. Other cells keep their values.
void qlDevNeutralizeGreyAxis(Grid& grid)
{
    for (uint32_t i = 0; i < kTintsetNodes; ++i) {
        Colour& grey = grid[Cell(i, i, i)];
        const double mean = (grey.c[0] + grey.c[1] + grey.c[2]) / 3;
        grey.c[0] = grey.c[1] = grey.c[2] = mean;
    }
    std::vector<Colour> next(grid, grid + kTintsetCells);
    for (uint32_t i = 0; i < kTintsetNodes; ++i) {
        static constexpr int kFaces[7][3] = {{0, 0, 0}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
        for (const auto& f : kFaces) {
            const int r = int(i) + f[0], g = int(i) + f[1], b = int(i) + f[2];
            if (r < 0 || g < 0 || b < 0 || r > 8 || g > 8 || b > 8)
                continue;
            const uint32_t m = Cell(uint32_t(r), uint32_t(g), uint32_t(b));
            const Colour p = Node(m, false);
            // Dividing by 1.5 keeps two thirds of the shift: a node at 64 with the value 52 has a
            // shift of 12, reduced to 8, and becomes 56. Equal channels stay equal, so the axis
            // remains grey.
            for (int k = 0; k < 3; ++k)
                next[m].c[k] = p.c[k] - (p.c[k] - grid[m].c[k]) / 1.5;
        }
    }
    std::copy(next.begin(), next.end(), grid);
}

// Turns the sums into a grid of output colours on the 4/5 scale: a capped shift per cell, a blend
// with the strongest neighbour, then the two finishing passes.
void qlDevSolveTintsetGrid(uint32_t width, uint32_t height, const Statistics& stats, Grid& grid)
{
    // A 640 x 480 picture gives 92.16, cut to 92, so a cell needs at least 93 samples. Below 3334
    // pixels the threshold is 0 and one sample is enough.
    const double threshold = std::trunc(double(width) * height * kThresholdShare);
    std::vector<Colour> shift(kTintsetCells);
    for (uint32_t n = 0; n < kTintsetCells; ++n) {
        // A cell with too few samples keeps both means at the node, which makes its shift zero.
        Colour ms = Node(n, true), mt = ms;
        if (stats.count[n] > threshold) {
            for (int k = 0; k < 3; ++k) {
                ms.c[k] = stats.source[n].c[k] / stats.count[n];
                mt.c[k] = stats.target[n].c[k] / stats.count[n];
            }
        }
        double largest = 0;
        for (int k = 0; k < 3; ++k) {
            // Source minus target, later subtracted from the node: a mean of 100 against 110 gives
            // -10, and the node at 96 moves to 106.
            shift[n].c[k] = ms.c[k] - mt.c[k];
            largest = std::max(largest, std::fabs(shift[n].c[k]));
        }
        // One factor for all three channels keeps the direction of the shift: (100, 20, 0) becomes
        // (50, 10, 0).
        if (largest >= kLargestShift)
            for (double& c : shift[n].c)
                c *= kLargestShift / largest;
    }
    for (uint32_t n = 0; n < kTintsetCells; ++n) {
        double d = 0;
        const uint32_t w = Winner(n, [&](uint32_t m, double dist) { return Length(shift[m]) * std::pow(2.0, -dist); }, &d);
        // The winner fades here and again in Blend: a neighbour's shift of 30 at distance 1
        // becomes 15, and with an own shift of 0 the blend gives 7.5 / 1.5 = 5.
        Colour weighed = shift[w];
        for (double& c : weighed.c)
            c *= std::pow(2.0, -d);
        const Colour s = Blend(shift[n], weighed, d);
        const Colour node = Node(n, false);
        for (int k = 0; k < 3; ++k)
            grid[n].c[k] = std::clamp(node.c[k] - s.c[k], 0.0, 255.0);
    }
    // The grey axis has to come last, since spreading afterwards would mix tinted neighbours back
    // into it.
    qlDevSpreadGridShifts(grid);
    qlDevNeutralizeGreyAxis(grid);
}

// Division by 0.8 undoes the 4/5 scale of the rows, and the results are doubled as the table
// format asks: (80, 80, 80) is grey 100 and gives (200, 0, 0). It converts in place, so it must
// run once, after solving.
void qlDevGridToYcc(Grid& grid)
{
    for (Colour& cell : grid) {
        const double r = cell.c[0] / 0.8, g = cell.c[1] / 0.8, b = cell.c[2] / 0.8;
        const double y = 0.3 * r + 0.59 * g + 0.11 * b;
        cell = {{2 * y, 2 * (r - y) * 0.713, 2 * (b - y) * 0.564}};
    }
}

void qlDevPackTintsetTable(uint8_t* table, const Grid& grid)
{
    for (uint32_t n = 0; n < kTintsetCells; ++n) {
        const uint32_t r = n / 81, g = n / 9 % 9, b = n % 9;
        // The grid has red outermost and the table has blue outermost: r 1, g 2, b 3 moves from
        // cell 102 to entry 262, at byte 1572.
        uint8_t* e = table + (b * 81 + g * 9 + r) * 6;
        for (int k = 0; k < 3; ++k) {
            const auto v = static_cast<int16_t>(std::trunc(grid[n].c[k] + 0.5));
            e[2 * k] = static_cast<uint8_t>(v);
            // Low byte first; a negative value is stored in two's complement, so -2 becomes FE FF.
            e[2 * k + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
        }
    }
}

// Five rows of one picture in a ring, each read and smoothed across.
class RowRing {
public:
    RowRing(qllStream* stream, uint32_t width) : m_stream(stream), m_bytes(width * 3), m_rows(size_t(width) * 15) {}
    int32_t Read(uint32_t y) { return qlDevReadSmoothedRow(m_stream, Row(y), m_bytes); }
    // Row y shares its place with row y - 5, so a pointer from here is valid only until Read(y +
    // 5).
    uint8_t* Row(uint32_t y) { return m_rows.data() + size_t(y % 5) * m_bytes; }
    // Row y smoothed down as well where it has two rows on either side.
    const uint8_t* Smoothed(uint32_t y, uint32_t height, std::vector<uint8_t>& out)
    {
        if (y < 2 || y + 2 >= height)
            return Row(y);
        const uint8_t* rows[5] = {Row(y - 2), Row(y - 1), Row(y), Row(y + 1), Row(y + 2)};
        // The result goes to a separate buffer because the ring's rows are still needed as
        // neighbours of the rows that follow.
        qlDevSmoothRows(m_bytes / 3, rows, out.data());
        return out.data();
    }

private:
    qllStream* m_stream;
    uint32_t m_bytes;
    std::vector<uint8_t> m_rows;
};

// Hands back the status set by the callback; a nonzero one ends the learning.
int32_t Report(qllStream* s, uint32_t percent)
{
    qllStatus status = 0;
    s->progress(s->context, static_cast<uint16_t>(percent), &status);
    return status;
}

}  // namespace

// Reads both pictures in step, one row of each at a time, gathers the statistics, then solves,
// converts, packs and writes the table. Output is written only if everything before succeeded.
int32_t qlDevLearnTintsetTable(uint32_t width, uint32_t height, qllStream* source, qllStream* target,
                               qllStream* output)
{
    if (source == nullptr || target == nullptr || output == nullptr || source->open == nullptr ||
        target->open == nullptr || source->close == nullptr || target->close == nullptr || output->write == nullptr)
        return 98;
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF)
        return 96;
    auto* stats = static_cast<Statistics*>(qlAllocMem(sizeof(Statistics)));
    auto* grid = static_cast<Colour*>(qlAllocMem(sizeof(Grid)));
    if (stats == nullptr || grid == nullptr) {
        qlFreeMem(stats);
        qlFreeMem(grid);
        return 3;
    }
    RowRing from(source, width), to(target, width);
    std::vector<uint8_t> smoothedFrom(size_t(width) * 3), smoothedTo(size_t(width) * 3);
    qllStatus status = 0;
    source->open(source->context, QLL_OPEN_READ, &status);
    // Remembered separately from status, so that a later failure still closes exactly the streams
    // that were opened.
    const bool sourceOpen = status == 0;
    if (status == 0)
        target->open(target->context, QLL_OPEN_READ, &status);
    const bool targetOpen = sourceOpen && status == 0;
    const bool everyStep = output->progress != nullptr && output->progressMode == QLL_PROGRESS_EVERY_STEP;
    if (status == 0 && everyStep)
        status = Report(output, 0);
    // Loads rows 0 to 3 ahead; the main loop adds row y + 2 from y = 2 on. With ten rows, y = 2
    // reads row 4 and y = 7 reads row 9, so each row is read once and in order.
    for (uint32_t y = 0; y < std::min(height, 4u) && status == 0; ++y)
        if ((status = from.Read(y)) == 0)
            status = to.Read(y);
    uint32_t last = 0;
    for (uint32_t y = 0; y < height && status == 0; ++y) {
        if (y >= 2 && y + 2 < height && (status = from.Read(y + 2)) == 0)
            status = to.Read(y + 2);
        if (status != 0)
            break;
        // Only even rows are sampled, but odd rows are still read because the smoothing needs
        // them.
        if (y % 2 == 0)
            qlDevAccumulatePairs(width, from.Smoothed(y, height, smoothedFrom), to.Smoothed(y, height, smoothedTo),
                                 *stats);
        const uint32_t p = 100 * y / height;
        if (everyStep && p > last) {
            last = p;
            status = Report(output, p);
        }
    }
    // Closing has its own status, so a failure there neither hides an earlier error nor stops the
    // table.
    qllStatus closed = 0;
    if (sourceOpen)
        source->close(source->context, &closed);
    if (targetOpen)
        target->close(target->context, &closed);
    // The final report comes before the solving, so a nonzero status from it also keeps the table
    // from being written.
    if (status == 0 && output->progress != nullptr &&
        (output->progressMode == QLL_PROGRESS_FINAL_ONLY || output->progressMode == QLL_PROGRESS_EVERY_STEP))
        status = Report(output, QLL_PROGRESS_DONE);
    if (status == 0) {
        qlDevSolveTintsetGrid(width, height, *stats, *reinterpret_cast<Grid*>(grid));
        qlDevGridToYcc(*reinterpret_cast<Grid*>(grid));
        uint8_t table[kTintsetTableLength];
        qlDevPackTintsetTable(table, *reinterpret_cast<Grid*>(grid));
        uint32_t length = kTintsetTableLength;
        output->write(output->context, table, &length, &status);
    }
    qlFreeMem(stats);
    qlFreeMem(grid);
    return status;
}

}  // namespace devlib
