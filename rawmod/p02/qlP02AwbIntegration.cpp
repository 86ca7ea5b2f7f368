#include "qlP02AwbIntegration.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <memory>
#include <new>

#include "awb/qlAwbPlaneAccess.h"
#include "qlRawModStatus.h"

namespace p02 {

namespace {

// The AWB channel of a pixel by its column and row parity.
constexpr int kChannel[4] = {1, 0, 3, 2};

constexpr int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return std::min(std::max(v, lo), hi); }

int32_t RoundUp4(int32_t v) { return (v + 3) / 4 * 4; }

// The chromaticity gain of a level: dark cells are spread wider.
int32_t LevelGain(int32_t level)
{
    // The gain roughly halves as the level doubles, close to 4096 / level: 63 at 64, 32 at 128, 16
    // at 256 and 8 at 512. This makes the scaled differences nearly independent of brightness.
    int32_t t;
    if (level <= 63)
        t = 129;
    else if (level <= 127)
        t = 193 - level;
    else if (level <= 255)
        t = ((384 - level) >> 2) + 1;
    else if (level <= 511)
        t = ((768 - level) >> 4) + 1;
    else
        t = ((1536 - level) >> 6) + 1;
    return std::min(t >> 1, 63);
}

// a holds the channel averages of a cell, k the matrix outputs: the first two differ by y, the
// last two by x, and all four make the level.
struct Cell {
    uint32_t a[4];
    int32_t k[4];
};

void Convert(const AwbIntegSettings& s, Cell& c)
{
    for (int i = 0; i < 4; ++i) {
        int32_t t[4];
        for (int j = 0; j < 4; ++j) {
            const int16_t code = s.matrix[4 * i + j];
            const int32_t sign = (code >> 2) & 1, shift = code & 3, enable = code != 0 ? 1 : 0;
            // Shifts 3, 2, 1 and 0 give twice, once, half and a quarter of the input, and the
            // averaging below halves each again. Code 6 on an input of 100 gives -100 + 1 = -99.
            // Code 0 switches the input off, so it cannot mean a positive quarter.
            t[j] = ((2 * int32_t(c.a[j])) >> (3 - shift)) * enable * (1 - 2 * sign) + sign;
        }
        c.k[i] = Clamp(((t[0] + t[1]) >> 1) + ((t[2] + t[3]) >> 1), 0, 2047);
    }
}

// The segment of the locus at x, 0 to 3; -1 outside b0 .. b4.
int Segment(const AwbIntegSettings& s, int32_t x)
{
    // Each segment includes its lower break and excludes its upper one, so an x equal to b4 is
    // already outside.
    for (int k = 0; k < 4; ++k)
        if (s.breaks[k] <= x && x < s.breaks[k + 1])
            return k;
    return -1;
}

void AddToZone(const AwbIntegSettings& s, const Cell& c, int32_t level, AwbModeStats& out)
{
    const int32_t m = LevelGain(level);
    int32_t x = Clamp(((c.k[2] - c.k[3]) * m) >> 2, -1024, 1023);
    int32_t y = Clamp(((c.k[0] - c.k[1]) * m) >> 2, -1024, 1023);
    // The origin moves the point in steps of 256; clamping again keeps it in the range of -1024 to
    // 1023.
    x = Clamp(x + s.originX * 256, -1024, 1023);
    y = Clamp(y + s.originY * 256, -1024, 1023);
    const int seg = Segment(s, x);
    if (seg < 0)
        return;
    // The intercept is in whole units and is raised to the slope's 1/1024 before the sum is
    // shifted down.
    const int32_t locus = Clamp((x * s.slopes[seg] + s.intercepts[seg] * 1024) >> 10, -4096, 4095);
    const int32_t d = Clamp(y - locus, -4096, 4095);
    // Both limits are excluded: with -20 and 30, distances from -19 to 29 pass.
    if (!(s.locusLower < d && d < s.locusUpper))
        return;
    for (int z = 0; z < 8; ++z) {
        // The first zone that fits takes the cell, so it is counted once at most; an x outside the
        // bounds adds to no zone.
        if (s.zoneBounds[z] <= x && x < s.zoneBounds[z + 1]) {
            AwbZoneStats& zone = out.zones[z];
            ++zone.count;
            zone.sumX += x;
            zone.sumY += y;
            zone.levelSum += level;
            for (int i = 0; i < 4; ++i)
                zone.sums[i] += c.a[i];
            return;
        }
    }
}

// The settings a cell's value, its block and its level tests depend on: modes alike in them see
// the same cells, so one walk over the plane serves them all.
bool SameCells(const AwbIntegSettings& a, const AwbIntegSettings& b)
{
    return std::equal(a.matrix, a.matrix + 16, b.matrix) &&
           std::equal(a.channelOffsets, a.channelOffsets + 4, b.channelOffsets) &&
           a.blockWidthCode == b.blockWidthCode && a.blockRowsCode == b.blockRowsCode &&
           a.blockRowFactor == b.blockRowFactor && a.blockUpper == b.blockUpper && a.blockLower == b.blockLower &&
           a.x0 == b.x0 && a.x1 == b.x1 && a.y0 == b.y0 && a.y1 == b.y1 && a.levelOffset == b.levelOffset &&
           a.groupMask == b.groupMask && a.usedRows == b.usedRows;
}

// Integrates modes 0 ... count - 1 of settings, all alike in their cells (SameCells), in one walk:
// each mode's statistics take the same cells in the same order as a walk of its own would.
int32_t IntegrateModes(qllStream* plane, awbplane::Session& session, uint16_t* rows, uint32_t width,
                       uint32_t height, const AwbIntegSettings* settings, AwbModeStats* stats, size_t count)
{
    const AwbIntegSettings& s = settings[0];
    AwbModeStats& out = stats[0];
    if (s.groupMask <= 0 || std::popcount(uint32_t(s.usedRows)) != 2)
        return QL_RAW_BAD_SETTING;
    const uint32_t group = uint32_t(std::bit_width(uint32_t(s.groupMask)));
    const uint32_t firstRow = uint32_t(std::countr_zero(uint32_t(s.usedRows)));
    const uint32_t secondRow = 31 - uint32_t(std::countl_zero(uint32_t(s.usedRows)));
    if (secondRow >= group || group > 4)
        return QL_RAW_BAD_SETTING;
    const int32_t y0 = RoundUp4(s.y0), y1 = RoundUp4(s.y1);
    if (s.x1 <= s.x0 || y1 <= y0)
        return 0;  // an empty window leaves the statistics empty
    const int32_t blockWidth = (s.blockWidthCode + 1) / 4 * 4;
    const int32_t blockHeight = (s.blockRowFactor * (s.blockRowsCode + 1)) / 4 * 4;
    // A block of no width or height would divide by zero: the window is refused.
    if (blockWidth <= 0 || blockHeight <= 0)
        return QL_RAW_BAD_SETTING;
    for (int32_t row = std::max(y0, 0); row < y1; row += int32_t(group)) {
        // The rows read stay inside the plane.
        if (uint32_t(row) + secondRow >= height)
            break;
        const uint32_t n = std::min<uint32_t>(4, height - uint32_t(row));
        if (const int32_t st = awbplane::SeekRow(plane, uint32_t(row), width))
            return session.Fail(st);
        if (const int32_t st = awbplane::Read(plane, rows, n * width * 2))
            return session.Fail(st);
        for (int32_t x = std::max<int32_t>(s.x0, 0); x < s.x1 && uint32_t(x) + 3 < width; x += 4) {
            const int32_t bx = (x - s.x0) / blockWidth, by = (row - y0) / blockHeight;
            if (bx > 7 || by > 7)
                return QL_RAW_BAD_SETTING;
            uint32_t sums[4] = {};
            for (const uint32_t u : {firstRow, secondRow}) {
                const uint16_t* line = rows + size_t(u) * width;
                for (int32_t col = x; col < x + 4; ++col) {
                    const int ch = kChannel[(col & 1) + 2 * ((uint32_t(row) + u) & 1)];
                    sums[ch] += uint32_t(std::max<int32_t>(int32_t(line[col]) - s.channelOffsets[ch], 0));
                }
            }
            Cell c;
            for (int i = 0; i < 4; ++i)
                c.a[i] = (sums[i] + 1) / 2;
            Convert(s, c);
            const int32_t full =
                std::min((((c.k[0] + c.k[1] + 1) >> 1) + ((c.k[2] + c.k[3] + 1) >> 1) + 1) >> 1, 1023);
            const int32_t level = std::max(full - s.levelOffset, 0);
            if (s.blockLower <= level && level <= s.blockUpper) {
                AwbBlockStats& b = out.blocks[bx + 8 * by];
                for (int i = 0; i < 4; ++i) {
                    ++b.counts[i];
                    b.sums[i] += c.a[i];
                }
            }
            for (size_t m = 0; m < count; ++m)
                if (settings[m].zoneLower <= level && level <= settings[m].zoneUpper)
                    AddToZone(settings[m], c, level, stats[m]);
        }
    }
    // The block grid is counted from the level alone, so it is the same for every mode.
    for (size_t m = 1; m < count; ++m)
        std::copy(std::begin(out.blocks), std::end(out.blocks), std::begin(stats[m].blocks));
    return 0;
}

// Each mode on its own walk, in order; the first failure ends the integration.
int32_t IntegrateEachMode(qllStream* plane, awbplane::Session& session, uint16_t* rows, uint32_t width,
                          uint32_t height, const AwbIntegSettings* settings, AwbModeStats* stats, size_t modes)
{
    for (size_t k = 0; k < modes; ++k) {
        stats[k] = AwbModeStats{};
        if (const int32_t st = IntegrateModes(plane, session, rows, width, height, settings + k, stats + k, 1))
            return st;
    }
    return 0;
}

// Runs of consecutive modes alike in their cells share a walk. False after a failure, with the
// statistics as they were found, so that the walks one mode at a time tell what failed and leave
// what they leave.
bool IntegrateAlikeModes(qllStream* plane, awbplane::Session& session, uint16_t* rows, uint32_t width,
                         uint32_t height, const AwbIntegSettings* settings, AwbModeStats* stats, size_t modes)
{
    std::unique_ptr<AwbModeStats[]> found(new (std::nothrow) AwbModeStats[modes]);
    if (!found)
        return false;
    std::copy(stats, stats + modes, found.get());
    for (size_t k = 0; k < modes;) {
        size_t end = k + 1;
        while (end < modes && SameCells(settings[k], settings[end]))
            ++end;
        for (size_t m = k; m < end; ++m)
            stats[m] = AwbModeStats{};
        if (IntegrateModes(plane, session, rows, width, height, settings + k, stats + k, end - k) != 0) {
            std::copy(found.get(), found.get() + modes, stats);
            return false;
        }
        k = end;
    }
    return true;
}

}  // namespace

void AwbMatrixCodes(const uint16_t rows[4], int16_t codes[16])
{
    // Each input takes four bits of the row, lowest first, of which the top one is dropped: 0x0062
    // gives the codes 2, 6, 0 and 0.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            codes[4 * i + j] = int16_t((rows[i] >> (4 * j)) % 8);
}

int32_t AwbIntegratePlane(qllStream* plane, uint32_t width, uint32_t height, const AwbIntegSettings* settings,
                          AwbModeStats* stats, size_t modes)
{
    awbplane::Session session(plane, QLL_OPEN_READ);
    if (session.status() != 0)
        return session.status();
    std::unique_ptr<uint16_t[]> rows(new (std::nothrow) uint16_t[size_t(width) * 4]);
    if (!rows)
        return session.Fail(QL_RAW_NO_MEMORY);
    if (!IntegrateAlikeModes(plane, session, rows.get(), width, height, settings, stats, modes))
        if (const int32_t st = IntegrateEachMode(plane, session, rows.get(), width, height, settings, stats, modes))
            return session.Fail(st);
    return session.Finish();
}

}  // namespace p02
