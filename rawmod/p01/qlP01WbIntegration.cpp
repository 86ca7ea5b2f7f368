#include "qlP01WbIntegration.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "develop/qlDevelopWorkers.h"

#include "memory/qlHandleMemory.h"
#include "module/qlStreamAt.h"
#include "streams/qlStreams.h"
#include "qlP01LineArithmetic.h"
#include "qlP01Status.h"

namespace p01 {

namespace {

int16_t roundUpTo4(int16_t v)
{
    return int16_t((v + 3) / 4 * 4);
}

// The zone weight of a level, halved and capped.
int32_t colourGain(int32_t lvl)
{
    // The pieces meet, so the weight falls without a jump: 63 up to level 64, 32 at 128, 16 at
    // 256, 8 at 512 and 4 at 1023.
    int32_t w;
    if (lvl < 64)
        w = 129;
    else if (lvl < 128)
        w = 193 - lvl;
    else if (lvl < 256)
        w = ((384 - lvl) >> 2) + 1;
    else if (lvl < 512)
        w = ((768 - lvl) >> 4) + 1;
    else
        w = ((1536 - lvl) >> 6) + 1;
    return std::min(w >> 1, 63);
}

int32_t colourAxis(int32_t g, int32_t difference, int16_t offset)
{
    // The product is clamped before the offset as well as after it. With g = 63, a difference of
    // 2000 and offset -1, it saturates at 1023 and ends at 767.
    const int32_t v = std::clamp((g * difference) >> 2, -1024, 1023);
    return std::clamp(v + 256 * offset, -1024, 1023);
}

void addLevel(WbIntegZone& z, int32_t lvl)
{
    double sum;
    // The level sum is a double kept across the words from w[9], ahead of the channel sums at
    // w[11]; memcpy avoids reading those words through another type.
    std::memcpy(&sum, &z.w[9], sizeof sum);
    sum += lvl;
    std::memcpy(&z.w[9], &sum, sizeof sum);
}

}  // namespace

void VkfPlay_IntegMatrix(const int32_t a[4], int32_t o[4], const int16_t negate[16], const int16_t scale[16],
                         const int16_t enable[16])
{
    for (int r = 0; r < 4; ++r) {
        int32_t t[4];
        for (int j = 0; j < 4; ++j) {
            const int k = 4 * r + j;
            // Scales 3, 2, 1 and 0 weigh an input by 2, 1, 1/2 and 1/4, and the row total is
            // halved below. Inputs 100 and 40 at scale 2, the second negated, give 100 and -39, so
            // the row is 61 >> 1 = 30.
            t[j] = ((a[j] * 2) >> (3 - scale[k])) * enable[k] * (1 - 2 * negate[k]) + negate[k];
        }
        o[r] = std::clamp(((t[0] + t[1]) >> 1) + ((t[2] + t[3]) >> 1), 0, 2047);
    }
}

namespace {

// What every patch of an integration reads besides its samples.
struct PatchRule {
    int32_t bw, bh, shift, divisor;
    int16_t negate[16], scale[16], enable[16];
};

// The patches of the patch row at y, whose two rows start at rows[0] and rows[1], into zones and blocks.
void integrateRow(const VkfPlay_IntegArgs& p, const PatchRule& rule, const uint16_t* const rows[2], int32_t y,
                  WbIntegZone* zones, WbIntegBlock* blocks)
{
    for (int32_t x = p.columns[0]; x < p.columns[1] && x + 3 < p.lineWidth; x += p.columnStep) {
        int32_t a[4] = {};
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 4; ++dx)
                a[VkfPlay_ChannelAt(uint32_t(y + dy), uint32_t(x + dx))] += rows[dy][x + dx] / rule.divisor;
        for (int32_t& v : a)
            v = (v + 1) >> 1;
        int32_t o[4];
        VkfPlay_IntegMatrix(a, o, rule.negate, rule.scale, rule.enable);
        const int32_t level =
            std::min((((o[0] + 1 + o[1]) >> 1) + 1 + ((o[2] + 1 + o[3]) >> 1)) >> rule.shift, 1023);
        const int32_t lvl = std::max(0, level - p.levelOffset);

        const int32_t bx = rule.bw ? (x - p.columns[0]) / rule.bw : 8;
        const int32_t by = rule.bh ? (y - p.rows[0]) / rule.bh : 8;
        if (p.blockLevelLower <= lvl && lvl <= p.blockLevelUpper && bx >= 0 && bx < 8 && by >= 0 && by < 8) {
            WbIntegBlock& b = blocks[bx + 8 * by];
            for (int c = 0; c < 4; ++c) {
                ++b.w[c];
                b.w[4 + c] += a[c];
            }
        }
        if (lvl < p.levelLower || lvl > p.levelUpper)
            continue;
        const int32_t g = colourGain(lvl);
        const int32_t X = colourAxis(g, o[2] - o[3], p.xOffset);
        const int32_t Y = colourAxis(g, o[0] - o[1], p.yOffset);
        int k = 0;
        for (int s2 = 1; s2 <= 4; ++s2)
            if (p.bounds[s2 - 1] <= X && X < p.bounds[s2])
                k = s2;
        if (k == 0)
            continue;
        const int32_t locus = std::clamp(((p.slopes[k] * X) >> 10) + p.intercepts[k], -4096, 4095);
        const int32_t d = std::clamp(Y - locus, -4096, 4095);
        if (!(p.differenceLower < d && d < p.differenceUpper))
            continue;
        for (int z = 0; z < 8; ++z) {
            WbIntegZone& zone = zones[z];
            if (!(zone.w[2] <= X && X < zone.w[1]))
                continue;
            ++zone.w[0];
            zone.w[7] += X;
            zone.w[8] += Y;
            addLevel(zone, lvl);
            for (int c = 0; c < 4; ++c)
                zone.w[11 + c] += a[c];
            break;
        }
    }
}

// The sums of the zones and blocks: what a part of the patch rows counts into a copy of its own
// (the other words are the zones' bounds and the blocks' indices).
constexpr int kZoneSums[] = {0, 7, 8, 11, 12, 13, 14};
constexpr int kBlockSums[] = {0, 1, 2, 3, 4, 5, 6, 7};

double levelSum(const WbIntegZone& z)
{
    double sum;
    std::memcpy(&sum, &z.w[9], sizeof sum);
    return sum;
}

void setLevelSum(WbIntegZone& z, double sum)
{
    std::memcpy(&z.w[9], &sum, sizeof sum);
}

struct PartSums {
    WbIntegZone zones[8];
    WbIntegBlock blocks[64];
};

// The patch rows first ... end - 1 of the plane's samples on the workers, each part into sums of
// its own, which are then added to the zones and blocks in the parts' order. Every sum is of
// integers (the level sum too, far below where a double stops holding every integer), so it is
// the one a pass from the top gives.
void integrateInParts(const VkfPlay_IntegArgs& p, const PatchRule& rule, const uint16_t* samples, int32_t patchRows)
{
    const int32_t parts = qlWorkerParts(patchRows, 16);
    std::vector<PartSums> sums(static_cast<size_t>(parts));
    for (PartSums& part : sums) {
        std::memcpy(part.zones, p.zones, sizeof part.zones);
        std::memcpy(part.blocks, p.blocks, sizeof part.blocks);
        for (WbIntegZone& z : part.zones) {
            for (const int w : kZoneSums)
                z.w[w] = 0;
            setLevelSum(z, 0.0);
        }
        for (WbIntegBlock& b : part.blocks)
            for (const int w : kBlockSums)
                b.w[w] = 0;
    }
    qlSpreadOverWorkers(patchRows, 16, [&](int32_t part, int32_t first, int32_t end) {
        for (int32_t r = first; r < end; ++r) {
            const int32_t y = p.rows[0] + r * p.rowStep;
            const uint16_t* rows[2] = {samples + size_t(y) * size_t(p.lineWidth),
                                       samples + size_t(y + 1) * size_t(p.lineWidth)};
            integrateRow(p, rule, rows, y, sums[size_t(part)].zones, sums[size_t(part)].blocks);
        }
    });
    for (const PartSums& part : sums) {
        for (int z = 0; z < 8; ++z) {
            for (const int w : kZoneSums)
                p.zones[z].w[w] = int32_t(uint32_t(p.zones[z].w[w]) + uint32_t(part.zones[z].w[w]));
            setLevelSum(p.zones[z], levelSum(p.zones[z]) + levelSum(part.zones[z]));
        }
        for (int b = 0; b < 64; ++b)
            for (const int w : kBlockSums)
                p.blocks[b].w[w] = int32_t(uint32_t(p.blocks[b].w[w]) + uint32_t(part.blocks[b].w[w]));
    }
}

}  // namespace

int32_t VkfPlay_IntegratePlane(const VkfPlay_IntegArgs& p)
{
    PatchRule rule{};
    rule.bw = int16_t(p.blockWidthCode + 1) / 4 * 4;
    rule.bh = 4 * int16_t(p.blockHeightCode + 1);
    p.rows[0] = roundUpTo4(p.rows[0]);
    p.rows[1] = roundUpTo4(p.rows[1]);
    static constexpr int kShifts[4] = {3, 2, 1, 0};
    if (p.levelShiftCode < 0 || p.levelShiftCode > 3)
        return P01_WB_FAILED;
    rule.shift = kShifts[p.levelShiftCode];
    for (int k = 0; k < 16; ++k) {
        rule.negate[k] = int16_t((p.matrix[k] >> 2) & 1);
        rule.scale[k] = int16_t(p.matrix[k] & 3);
        rule.enable[k] = int16_t(p.matrix[k] != 0);
    }
    // The patches read two rows and four columns; a line narrower than a patch has none.
    if (p.lineWidth < 4 || p.rowStep < 2 || p.columnStep <= 0)
        return P01_BAD_ARGUMENT;
    const uint32_t lineBytes = uint32_t(p.lineWidth) * 2;
    const uint32_t bytes = lineBytes * uint32_t(p.rowStep);
    auto* buffer = static_cast<uint16_t*>(qlAllocBlock(bytes));
    if (!buffer)
        return P01_BUFFER_MEMORY;
    qllStream* s = p.stream;
    qllStatus status = 0;
    s->open(s->context, QLL_OPEN_READ, &status);
    rule.divisor = p.divisor ? p.divisor : 1;
    const auto fail = [&](int32_t result) {
        qllStatus ignored = 0;
        s->close(s->context, &ignored);
        qlFreeMem(buffer);
        return result;
    };
    if (status)
        return fail(P01_WORK_READ_FAILED);
    const int32_t patchRows = p.rows[1] > p.rows[0] ? (p.rows[1] - p.rows[0] + p.rowStep - 1) / p.rowStep : 0;
    // A plane held whole in memory, every patch row's read inside it, is read in place on the
    // workers; any other is read a patch row at a time.
    const auto* samples = static_cast<const uint16_t*>(qlGetMemStreamBuffer(s));
    const bool inPlace = samples && patchRows > 0 && p.rows[0] >= 0 &&
                         (uint64_t(p.rows[0]) + uint64_t(patchRows) * uint64_t(p.rowStep)) * lineBytes <=
                             qlGetMemStreamLength(s);
    if (inPlace && qlWorkerParts(patchRows, 16) > 1) {
        integrateInParts(p, rule, samples, patchRows);
    } else {
        for (int32_t y = p.rows[0]; y < p.rows[1]; y += p.rowStep) {
            // A short read would leave the rows of an earlier patch row in the buffer.
            if (qlReadAt(s, uint32_t(y) * lineBytes, buffer, bytes, P01_WORK_READ_FAILED))
                return fail(P01_WORK_READ_FAILED);
            const uint16_t* rows[2] = {buffer, buffer + p.lineWidth};
            integrateRow(p, rule, rows, y, p.zones, p.blocks);
        }
    }
    qllStatus closed = 0;
    s->close(s->context, &closed);
    qlFreeMem(buffer);
    return closed;
}

}  // namespace p01
