// The integration of the decoded plane for all eight light-source modes at once: each cell of
// two rows by four columns is read and converted once, counted in its block, and tested
// against every mode's band, locus and zone limits.
#include <algorithm>
#include <atomic>
#include <memory>
#include <new>

#include "awb/AwbLibrary.h"
#include "awb/qlAwbEvaluate.h"
#include "awb/qlAwbIntegration.h"
#include "awb/qlAwbPlaneAccess.h"
#include "develop/qlDevelopWorkers.h"
#include "streams/qlStreams.h"

namespace {

constexpr int kDivisor = 4;

int32_t Mean(const int32_t q[4])
{
    return ((((q[0] + q[1] + 1) >> 1) + ((q[2] + q[3] + 1) >> 1)) + 1) >> 1;
}

// The settings of the mode just set, from the library's getters; 2 when one fails.
int32_t FillRecord(WbVkfPlay& play, AwbIntegRecord& r)
{
    uint16_t rows[4];
    uint16_t widthCode, rowCode, step;
    bool ok = play.GetIntegMatrix(rows) == 0 && play.GetBlockGrid(&widthCode, &rowCode, &step) == 0;
    if (!ok)
        return 2;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.matrixCode[size_t(4 * i + j)] = int16_t((rows[i] >> (4 * j)) & 7);
    r.blockWidthCode = int16_t(widthCode);
    r.blockHeightCode = int16_t(rowCode);
    r.blockStep = int16_t(step);
    ok = play.GetIntegLimits(r.bandSlope.data(), r.bandOffset.data(), r.bandBound.data()) == 0 &&
         WbVkfPlay::GetLevelLimits(&r.levelUpper, &r.levelLower) == 0 &&
         WbVkfPlay::GetFullLevelLimits(&r.fullUpper, &r.fullLower) == 0 &&
         play.GetIntegWindow(&r.integX0, &r.integX1, &r.integY0, &r.integY1) == 0 &&
         play.GetBlockWindow(&r.innerX0, &r.innerX1, &r.innerY0, &r.innerY1) == 0 &&
         play.GetZoneBounds(11, &r.zoneBound[1]) == 0;
    if (!ok)
        return 2;
    r.zoneBound[0] = r.bandBound[0];
    r.zoneBound[12] = r.bandBound[4];
    ok = play.GetLocusLimits(&r.locusUpper, &r.locusLower) == 0 && WbVkfPlay::GetIntegOptionA(&r.optionA) == 0 &&
         WbVkfPlay::GetIntegOptionB(&r.optionB) == 0 && play.GetOriginX(&r.originX) == 0 &&
         play.GetOriginY(&r.originY) == 0 && WbVkfPlay::GetLevelMax(&r.levelMax) == 0 &&
         play.GetChannelFactors(r.channelFactor.data()) == 0 && play.GetLevelOffsets(r.levelOffset.data()) == 0 &&
         play.GetCodecConsts(&r.rowMask, &r.rowSelect) == 0;
    if (!ok)
        return 2;
    if (r.locusLower > 0)
        r.locusLower = int16_t(-r.locusLower);
    r.useRawLevel = 1;
    return 0;
}

// The two rows read of each row group; false unless the pattern selects exactly two.
bool RowGroup(int32_t mask, int32_t select, int* size, int* r0, int* r1)
{
    if (mask <= 0)
        return false;
    int g = 0;
    while (g < 31 && (mask >> g) != 0)
        ++g;
    int found = 0;
    for (int b = 0; b < g; ++b)
        if ((select >> b) & 1) {
            if (found == 0)
                *r0 = b;
            else if (found == 1)
                *r1 = b;
            ++found;
        }
    *size = g;
    return found == 2;
}

// Zone of x among the mode's outer records; -1 for none.
int ZoneOf(const std::array<AwbZoneAccum, kAwbZonesPerMode>& zones, int32_t x)
{
    for (int z = 0; z < kAwbZonesPerMode; ++z)
        if (zones[size_t(z)].lower <= x && x < zones[size_t(z)].upper)
            return z;
    return -1;
}

void AddCell(AwbZoneAccum& zone, const int32_t a[4])
{
    ++zone.count;
    for (int c = 0; c < 4; ++c)
        zone.sums[size_t(c)] += a[c];
}

}  // namespace

int32_t qlAwbApproxRatio(int32_t a, int32_t b, int32_t c)
{
    int32_t scaled, k;
    if (c <= 8)
        scaled = 32 * c, k = 0;
    else if (c <= 16)
        scaled = 16 * c, k = 1;
    else if (c <= 32)
        scaled = 8 * c, k = 2;
    else if (c <= 64)
        scaled = 4 * c, k = 3;
    else if (c <= 128)
        scaled = 2 * c, k = 4;
    else if (c <= 256)
        scaled = c, k = 5;
    else if (c <= 512)
        scaled = c / 2, k = 6;
    else
        scaled = c / 4, k = 7;
    const int32_t r = scaled <= 128 ? 255 : 384 - scaled;
    return ((a - b) * r) >> k;
}

int32_t qlAwbIntegrateBlocks(AwbLibrary& library, const qlAwbGeometry& g, const qlDevelopInfo& info,
                             qllStream* plane, AwbWorkArea* work)
{
    *work = AwbWorkArea{};
    return qlAwbIntegrateAllModes(library, plane, work, g.width, g.height, info);
}

int32_t qlAwbIntegrateAllModes(AwbLibrary& library, qllStream* plane, AwbWorkArea* work, int width, int height,
                               const qlDevelopInfo& info)
{
    // The modes a generation lacks keep zero records: no block lies on their locus.
    AwbIntegRecord records[kAwbModes] = {};
    for (int k = 0; k < library.generation().lightSourceModes && k < kAwbModes; ++k) {
        const int m = kAwbModeCodes[k];
        int32_t code = 0;
        int32_t mapped = qlAwbLightSourceCode(m, &code);
        if (library.generation().switches.integrationByThreeCodes) {
            code = m == 0 ? 0 : (m == 4 || m == 14) ? 4 : 3;
            mapped = 0;
        }
        if (mapped == QL_RAW_BAD_SETTING)
            return mapped;
        if (mapped == 0 && library.play.SetWbMode(code) != 0)
            return 2;
        if (const int32_t s = FillRecord(library.play, records[k]))
            return s;
        for (int z = 0; z < kAwbZonesPerMode; ++z) {
            AwbZoneAccum& zone = work->outer[size_t(k)][size_t(z)];
            zone.modeCode = int16_t(m);
            zone.lower = records[k].zoneBound[size_t(z)];
            zone.upper = records[k].zoneBound[size_t(z + 1)];
        }
        work->blocks = {};
    }
    const AwbCodecRows* rows = library.generation().RowsOf(info.codecId);
    return qlAwbIntegratePlane(work, records, plane, kDivisor, width, height, rows ? rows->blockRowFactor : 4,
                               rows ? rows->planeRowsPerRow : 1,
                               {library.generation().switches.innerZonesAlsoPlain,
                                library.generation().switches.blockTestOnScaledLevel,
                                library.generation().switches.windowRowsInFours,
                                library.generation().switches.integrationModesApart});
}

namespace {

// What a cell's chromaticity x tells one mode before its y is looked at: the band x lies in, the
// locus line there and the zone of x. A pass works them out once for every x a cell can have.
struct ModeAtX {
    int16_t line;  // the band's locus line at x
    int8_t band;   // 1 ... 4; 0: in none of the mode's bands
    int8_t zone;   // -1: in none of the mode's zones
};
constexpr int32_t kLeastX = -2048, kXs = 4096;
using ModeTable = std::array<ModeAtX, size_t(kXs)>;

// One pass over the plane for modes first ... last, by the window, grid, matrix and offsets of
// mode first's settings, into one block table, counted as the generation says. Apart, the pass
// is one mode's alone and its grid is never overrun.
struct Pass {
    AwbWorkArea* work;
    const AwbIntegRecord* records;
    int first, last;
    AwbBlockTable* blocks;
    AwbPlaneCounting counting;
    const ModeTable* modes = nullptr;  // by mode, for modes first ... last
};

// The tables of modes first ... last of pass, from their records and the zones of its work area;
// null without memory.
std::unique_ptr<ModeTable[]> ModeTables(const Pass& pass)
{
    std::unique_ptr<ModeTable[]> tables(new (std::nothrow) ModeTable[size_t(kAwbModes)]);
    if (!tables)
        return tables;
    for (int k = pass.first; k <= pass.last; ++k) {
        const AwbIntegRecord& rk = pass.records[k];
        for (int32_t i = 0; i < kXs; ++i) {
            const int32_t x = kLeastX + i;
            int d = 0;
            for (int b = 1; b <= 4 && d == 0; ++b)
                if (rk.bandBound[size_t(b - 1)] <= x && x < rk.bandBound[size_t(b)])
                    d = b;
            ModeAtX& m = tables[size_t(k)][size_t(i)];
            m.band = int8_t(d);
            // Band d is the locus segment d - 1 of the library's colour limits.
            m.line = d == 0 ? int16_t(0)
                            : int16_t(std::clamp(
                                  (rk.bandSlope[size_t(d - 1)] * x + rk.bandOffset[size_t(d - 1)] * 1024) >> 10, -4096,
                                  4095));
            m.zone = int8_t(ZoneOf(pass.work->outer[size_t(k)], x));
        }
    }
    return tables;
}

// What every row group of one pass needs, worked out once.
struct PassGrid {
    int group = 0, selected[2] = {};
    int divisor = 0, width = 0, height = 0, planeRowsPerRow = 1;
    int divisorShift = -1;   // log2 of a divisor that is a power of two: the samples are never negative
    int bw = 0, bh = 0, y0 = 0, y1 = 0, beyond = 8;
    uint8_t sign[16] = {}, shift[16] = {}, enable[16] = {};

    // The window's rows in plane rows: a driver that counts one row for every three plane rows
    // lands on even plane rows for even rows and one further for odd ones.
    int PlaneRow(int y) const
    {
        const int p = planeRowsPerRow;
        return p == 1 ? y : 2 * ((p * y + 1) / 2);
    }
    // The groups read: the last may be cut by the bottom of the plane, and is read only when its
    // selected rows are there.
    int32_t Groups() const
    {
        int32_t n = 0;
        for (int row = y0; row < y1 && std::min(group, height - row) > selected[1]; row += group)
            ++n;
        return n;
    }
};

int32_t SetUpPass(const Pass& pass, PassGrid& g, int blockRowFactor)
{
    auto upToFour = [](int y) { return (y + 3) & ~3; };
    const AwbIntegRecord& r0 = pass.records[pass.first];
    g.bw = (r0.blockWidthCode + 1) & ~3;
    g.bh = g.planeRowsPerRow * ((blockRowFactor * (r0.blockHeightCode + 1)) & ~3);
    g.y0 = g.PlaneRow(r0.integY0);
    g.y1 = g.PlaneRow(r0.integY1);
    if (pass.counting.windowRowsInFours) {
        g.y0 = upToFour(g.y0);
        g.y1 = upToFour(g.y1);
    }
    // Blocks without size would be divided by; a window outside the plane would be read past.
    if (g.bw <= 0 || g.bh <= 0 || g.divisor <= 0 || g.width <= 0 || g.height <= 0 || r0.integX0 < 0 || g.y0 < 0 ||
        r0.integX1 > g.width)
        return QL_RAW_BAD_SETTING;
    for (int n = 0; n < 16; ++n) {
        const int code = r0.matrixCode[size_t(n)];
        g.sign[n] = uint8_t((code >> 2) & 1);
        g.shift[n] = uint8_t(code & 3);
        g.enable[n] = code != 0 ? 1 : 0;
    }
    // Block sizes are rounded down to multiples of 4, so in the reference way the last few rows
    // and columns of the window fall one past the grid: they belong to its last block. A window
    // larger than that does not fit the grid.
    g.beyond = pass.counting.modesApart ? 7 : 8;
    return 0;
}

// The cells of the row group at plane row row, whose rows start at rows (width samples each).
int32_t IntegrateGroup(const Pass& pass, const PassGrid& g, const uint16_t* rows, int row)
{
    const AwbIntegRecord& r0 = pass.records[pass.first];
    const int width = g.width;
    for (int col = r0.integX0; col < r0.integX1 && col + 4 <= width; col += 4) {
        int bx = (col - r0.integX0) / g.bw, by = (row - g.y0) / g.bh;
        if (bx > g.beyond || by > g.beyond)
            return QL_RAW_BAD_SETTING;
        bx = std::min(bx, 7);
        by = std::min(by, 7);
        int32_t a[4] = {};
        for (int k = 0; k < 2; ++k) {
            const int r = g.selected[k];
            for (int x = col; x < col + 4; ++x) {
                const int c = qlAwbChannel(row + r, x);
                const int32_t s = rows[size_t(r) * width + x];
                const int32_t v = (g.divisorShift >= 0 ? s >> g.divisorShift : s / g.divisor) - r0.levelOffset[size_t(c)];
                a[c] += v < 0 ? 0 : v;
            }
        }
        for (int32_t& v : a)
            v = (v + 1) / 2;
        if (!std::all_of(a, a + 4, [&](int32_t v) { return v < r0.levelMax; }))
            continue;
        int32_t w[4], o[4];
        for (int c = 0; c < 4; ++c)
            w[c] = r0.channelFactor[size_t(c)] * a[c] / 256;
        qlAwbConvertBlockColor(w, o, g.sign, g.shift, g.enable);
        const int32_t lc = Mean(o);
        int32_t lb = lc;
        if (!pass.counting.blockByScaledLevel) {
            int32_t u[4];
            qlAwbConvertBlockColor(a, u, g.sign, g.shift, g.enable);
            lb = std::max(std::min(Mean(u), 1023) - r0.optionB, 0);
        }
        if (r0.fullLower <= lb && lb <= r0.fullUpper) {
            AwbBlockAccum& block = (*pass.blocks)[size_t(bx + 8 * by)];
            ++block.count;
            for (int c = 0; c < 4; ++c)
                block.sums[size_t(c)] += a[c];
        }
        if (lc < r0.levelLower || lc > r0.levelUpper)
            continue;
        const int32_t x = std::clamp(qlAwbApproxRatio(o[2], o[3], lc), -2048, 2047);
        const int32_t y = std::clamp(qlAwbApproxRatio(o[0], o[1], lc), -2048, 2047);
        for (int k = pass.first; k <= pass.last; ++k) {
            const AwbIntegRecord& rk = pass.records[k];
            const ModeAtX& at = pass.modes[size_t(k)][size_t(x - kLeastX)];
            if (at.band == 0)
                continue;
            const int32_t dy = std::clamp(y - at.line, -4096, 4095);
            if (!(rk.locusLower < dy && dy < rk.locusUpper))
                continue;
            const int z = at.zone;
            if (z < 0)
                continue;
            const bool inside = rk.innerX0 < col && col < rk.innerX1 && g.PlaneRow(rk.innerY0) < row &&
                                row < g.PlaneRow(rk.innerY1);
            if (inside)
                AddCell(pass.work->inner[size_t(k)][size_t(z)], a);
            if (!inside || pass.counting.innerAlsoPlain)
                AddCell(pass.work->outer[size_t(k)][size_t(z)], a);
        }
    }
    return 0;
}

// Sums and counts wrap as the one pass over every group does, whatever order they are added in.
void AddWrapping(int32_t& to, int32_t v)
{
    to = int32_t(uint32_t(to) + uint32_t(v));
}

// The work area with its zones' bounds and modes, and nothing counted.
void Uncounted(const AwbWorkArea& from, AwbWorkArea& to)
{
    to = from;
    to.blocks = {};
    for (auto* side : {&to.outer, &to.inner})
        for (auto& mode : *side)
            for (AwbZoneAccum& zone : mode) {
                zone.count = 0;
                zone.sums = {};
            }
}

void AddCounted(const AwbWorkArea& from, AwbWorkArea& to)
{
    for (size_t t = 0; t < to.blocks.size(); ++t)
        for (size_t b = 0; b < to.blocks[t].size(); ++b) {
            AddWrapping(to.blocks[t][b].count, from.blocks[t][b].count);
            for (size_t ch = 0; ch < 4; ++ch)
                AddWrapping(to.blocks[t][b].sums[ch], from.blocks[t][b].sums[ch]);
        }
    for (bool inner : {false, true})
        for (size_t k = 0; k < size_t(kAwbModes); ++k)
            for (size_t z = 0; z < size_t(kAwbZonesPerMode); ++z) {
                const AwbZoneAccum& f = (inner ? from.inner : from.outer)[k][z];
                AwbZoneAccum& t = (inner ? to.inner : to.outer)[k][z];
                AddWrapping(t.count, f.count);
                for (size_t ch = 0; ch < 4; ++ch)
                    AddWrapping(t.sums[ch], f.sums[ch]);
            }
}

// The fewest row groups worth a thread of their own.
constexpr int32_t kLeastGroupsAPart = 32;
// The row groups a thread takes at a time: the cells that pass a group's tests, and so its cost,
// differ from one part of the picture to another, and the threads do not all start at once.
constexpr int32_t kGroupsATake = 4;

// A plane in memory whose rows cannot fail to be read (it holds them all, each at an offset a
// seek reaches) is integrated on the develop's threads, each taking the next few groups not yet
// taken as it finishes its last and counting them apart; the counts are then added, which gives
// what one pass gives (they wrap, so in any order). False when the plane is not such a plane,
// there is only one thread, or a group is refused: the pass then goes on through the stream,
// from the work area as it found it.
bool RunPassInMemory(const Pass& pass, const PassGrid& g, qllStream* plane)
{
    const auto* samples = static_cast<const uint16_t*>(qlGetMemStreamBuffer(plane));
    const int32_t groups = g.Groups();
    const int32_t parts = qlWorkerParts(groups, kLeastGroupsAPart);
    if (!samples || parts < 2 || qlGetMemStreamLength(plane) / 2 / uint32_t(g.width) < uint32_t(g.height) ||
        2 * uint64_t(g.width) * uint32_t(g.height) > awbplane::kMostSeekableBytes)
        return false;
    std::unique_ptr<AwbWorkArea[]> counted(new (std::nothrow) AwbWorkArea[size_t(parts)]);
    if (!counted)
        return false;
    const size_t table = size_t(pass.blocks - pass.work->blocks.data());
    for (int32_t part = 0; part < parts; ++part)
        Uncounted(*pass.work, counted[size_t(part)]);
    std::atomic<bool> refused{false};
    qlShareOutOverWorkers(groups, kLeastGroupsAPart, kGroupsATake, [&](int32_t part, int32_t first, int32_t end) {
        AwbWorkArea& mine = counted[size_t(part)];
        const Pass own{&mine, pass.records, pass.first, pass.last, &mine.blocks[table], pass.counting, pass.modes};
        for (int32_t k = first; k < end && !refused; ++k) {
            const int row = g.y0 + k * g.group;
            if (IntegrateGroup(own, g, samples + size_t(row) * size_t(g.width), row))
                refused = true;
        }
    });
    if (refused)
        return false;
    for (int32_t part = 0; part < parts; ++part)
        AddCounted(counted[size_t(part)], *pass.work);
    return true;
}

int32_t RunPass(const Pass& modesPass, qllStream* plane, uint16_t* rows, const PassGrid& grid, int blockRowFactor)
{
    PassGrid g = grid;
    if (const int32_t s = SetUpPass(modesPass, g, blockRowFactor))
        return s;
    const std::unique_ptr<ModeTable[]> modes = ModeTables(modesPass);
    if (!modes)
        return QL_RAW_NO_MEMORY;
    Pass pass = modesPass;
    pass.modes = modes.get();
    if (RunPassInMemory(pass, g, plane))
        return 0;
    const int32_t groups = g.Groups();
    for (int32_t k = 0; k < groups; ++k) {
        const int row = g.y0 + k * g.group;
        const int available = std::min(g.group, g.height - row);
        if (const int32_t s = awbplane::SeekRow(plane, uint32_t(row), uint32_t(g.width)))
            return s;
        if (const int32_t s = awbplane::Read(plane, rows, uint32_t(g.width) * 2 * uint32_t(available)))
            return s;
        if (const int32_t s = IntegrateGroup(pass, g, rows, row))
            return s;
    }
    return 0;
}

// The fields of a pass's leading mode that its cells, their blocks and their level tests depend
// on: modes apart that are alike in them see the same cells.
bool SameCells(const AwbIntegRecord& a, const AwbIntegRecord& b)
{
    return a.matrixCode == b.matrixCode && a.blockWidthCode == b.blockWidthCode &&
           a.blockHeightCode == b.blockHeightCode && a.levelUpper == b.levelUpper && a.levelLower == b.levelLower &&
           a.fullUpper == b.fullUpper && a.fullLower == b.fullLower && a.integX0 == b.integX0 &&
           a.integX1 == b.integX1 && a.integY0 == b.integY0 && a.integY1 == b.integY1 && a.optionB == b.optionB &&
           a.levelMax == b.levelMax && a.channelFactor == b.channelFactor && a.levelOffset == b.levelOffset;
}

// Each mode apart on a pass of its own, in order; the first failure ends the integration.
int32_t RunPassesApart(AwbWorkArea* work, const AwbIntegRecord records[kAwbModes], qllStream* plane, uint16_t* rows,
                       const PassGrid& grid, int blockRowFactor, AwbPlaneCounting counting)
{
    for (int k = 0; k < kAwbModes; ++k) {
        // The modes a generation lacks have no window: nothing of the plane is theirs.
        if (records[k].integX1 <= records[k].integX0)
            continue;
        if (const int32_t s = RunPass({work, records, k, k, &work->blocks[size_t(k)], counting}, plane, rows, grid,
                                      blockRowFactor))
            return s;
    }
    return 0;
}

// Modes apart run as passes of their own, but consecutive modes alike in their cells share one:
// it counts the cells into the leading mode's block table, whose growth every mode of the run
// then takes (they would count the same blocks), and tests each cell against every mode's zones.
// False after a failure, with the work area as it was found, so that the passes one mode at a
// time tell what failed and leave what they leave.
bool RunAlikePasses(AwbWorkArea* work, const AwbIntegRecord records[kAwbModes], qllStream* plane, uint16_t* rows,
                    const PassGrid& grid, int blockRowFactor, AwbPlaneCounting counting)
{
    const std::unique_ptr<AwbWorkArea> found(new (std::nothrow) AwbWorkArea(*work));
    if (!found)
        return false;
    for (int k = 0; k < kAwbModes;) {
        int end = k + 1;
        if (records[k].integX1 <= records[k].integX0) {
            k = end;
            continue;
        }
        while (end < kAwbModes && SameCells(records[k], records[end]))
            ++end;
        if (RunPass({work, records, k, end - 1, &work->blocks[size_t(k)], counting}, plane, rows, grid,
                    blockRowFactor) != 0) {
            *work = *found;
            return false;
        }
        const AwbBlockTable& lead = work->blocks[size_t(k)];
        const AwbBlockTable& leadBefore = found->blocks[size_t(k)];
        for (int m = k + 1; m < end; ++m)
            for (size_t b = 0; b < lead.size(); ++b) {
                AwbBlockAccum& to = work->blocks[size_t(m)][b];
                AddWrapping(to.count, int32_t(uint32_t(lead[b].count) - uint32_t(leadBefore[b].count)));
                for (size_t ch = 0; ch < 4; ++ch)
                    AddWrapping(to.sums[ch], int32_t(uint32_t(lead[b].sums[ch]) - uint32_t(leadBefore[b].sums[ch])));
            }
        k = end;
    }
    return true;
}

}  // namespace

int32_t qlAwbIntegratePlane(AwbWorkArea* work, const AwbIntegRecord records[kAwbModes], qllStream* plane,
                            int divisor, int width, int height, int blockRowFactor, int planeRowsPerRow,
                            AwbPlaneCounting counting)
{
    const AwbIntegRecord& r0 = records[0];
    PassGrid grid;
    if (!RowGroup(r0.rowMask, r0.rowSelect, &grid.group, &grid.selected[0], &grid.selected[1]))
        return QL_RAW_BAD_SETTING;
    if (width <= 0)
        return QL_RAW_BAD_SETTING;
    grid.divisor = divisor;
    for (int k = 0; k < 16; ++k)
        if (divisor == 1 << k)
            grid.divisorShift = k;
    grid.width = width;
    grid.height = height;
    grid.planeRowsPerRow = planeRowsPerRow;
    awbplane::Session session(plane, QLL_OPEN_READ);
    if (session.status() != 0)
        return session.status();
    std::unique_ptr<uint16_t[]> rows(new (std::nothrow) uint16_t[size_t(width) * grid.group]);
    if (!rows)
        return session.Fail(QL_RAW_NO_MEMORY);
    if (!counting.modesApart) {
        if (const int32_t s = RunPass({work, records, 0, kAwbModes - 1, &work->blocks[0], counting}, plane,
                                      rows.get(), grid, blockRowFactor))
            return session.Fail(s);
    } else if (!RunAlikePasses(work, records, plane, rows.get(), grid, blockRowFactor, counting)) {
        if (const int32_t s = RunPassesApart(work, records, plane, rows.get(), grid, blockRowFactor, counting))
            return session.Fail(s);
    }
    return session.Finish();
}
