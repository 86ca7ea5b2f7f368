/*
 * Prepares and runs one pass of the white-balance integration. Tolerances, locus segments and zone
 * bounds come from the adjustment table, and the windows and block sizes from one of two fixed
 * codec sets; together they fill one argument record. The caller's zones and blocks are cleared
 * before the pass sums into them, while the other arrays are locals that live until it returns.
 */
#include "qlP01WbIntegrationSetup.h"

#include <cstring>

#include "AWBsys.h"
#include "AwbDevelop.h"

namespace p01 {

namespace {

enum : size_t {
    kXRangeUpper1 = 210,  // upper x of x ranges 1 ... 9, ten bytes apart
    kLocusSlope = 150,    // slope, offset and lower x of the segments, twelve bytes apart
    kLocusOffset = 152,
    kLocusLower = 156,
    kYTolLowPreset4 = 316,
    kYTolHigh = 318
};

struct CodecConstants {
    int16_t blockWidthCode, blockHeightCode;
    int16_t columns[2], rows[2];
};

constexpr CodecConstants kEC301{231, 42, {24, 1912}, {13, 1389}};
constexpr CodecConstants kEC404{255, 47, {24, 2104}, {15, 1551}};

// One output channel per word, a 3-bit code per input channel.
constexpr int16_t kMatrixWords[4] = {0x3000, 0x0300, 0x0030, 0x0003};

}  // namespace

int32_t VkfPlay_InitZones(WbIntegZone zones[8], const int16_t v[9])
{
    // Neighbouring zones share a bound, so nine values make eight zones; the upper bound being
    // exclusive, an X equal to v[3] belongs to zone 3, not zone 2.
    for (int k = 0; k < 8; ++k) {
        zones[k] = WbIntegZone{};
        zones[k].w[1] = v[k + 1];
        zones[k].w[2] = v[k];
        zones[k].w[15] = 1024;
        zones[k].w[16] = k;
    }
    return 0;
}

int32_t VkfPlay_ClearBlocks(WbIntegBlock blocks[64])
{
    for (int k = 0; k < 64; ++k) {
        blocks[k] = WbIntegBlock{};
        blocks[k].w[9] = k;
    }
    return 0;
}

VkfPlay_IntegParams AWBdrv_GetIntegParams(const AwbAdjustTable& t, int16_t modeByte, int16_t sceneLevel)
{
    VkfPlay_IntegParams p{};
    p.upperTolerance = t.at(kYTolHigh);
    const int16_t lower = modeByte == 4 ? t.at(kYTolLowPreset4) : AWBsys_LowerTolerance(t, 0, sceneLevel);
    // The tolerance becomes a limit at or below zero: 40 gives -40, 200 gives -200 and is raised
    // to -128.
    int16_t limit = int16_t(-lower);
    if (limit < -128)
        limit = -128;
    if (limit > 0)
        limit = int16_t(-limit);
    p.lowerLimit = limit;
    for (int k = 0; k < 9; ++k) {
        const int16_t upper = t.at(kXRangeUpper1 + 10 * size_t(k));
        // Inner bounds snap to multiples of 32 (100 gives 116 / 32 * 32 = 96); the two outer ones
        // stay exact and also end the locus segments below.
        p.zoneBounds[k] = k == 0 || k == 8 ? upper : int16_t((upper + 16) / 32 * 32);
    }
    for (int k = 0; k < 4; ++k) {
        p.slopes[k + 1] = t.at(kLocusSlope + 12 * size_t(k));
        p.intercepts[k + 1] = t.at(kLocusOffset + 12 * size_t(k));
    }
    p.segmentBounds[0] = p.zoneBounds[0];
    for (int k = 1; k < 4; ++k)
        p.segmentBounds[k] = t.at(kLocusLower + 12 * size_t(k));
    p.segmentBounds[4] = p.zoneBounds[8];
    return p;
}

int32_t VkfPlay_IntegrateForMode(int16_t mode, qllStream* plane, WbIntegZone zones[8], WbIntegBlock blocks[64],
                                 int32_t width, int32_t height)
{
    VkfPlay_SetWbMode(mode);
    const AwbAdjustTable& t = AwbEngine().slots[0];
    const VkfPlay_IntegParams p = AWBdrv_GetIntegParams(t, AwbDevelopState().modeByte, AwbDevelopState().input.sceneLevel);
    const CodecConstants& codec = t.isEC301() ? kEC301 : kEC404;
    int16_t matrix[16];
    // Input j takes hex digit j counted from the lowest, so 0x3000 yields the codes 0, 0, 0, 3.
    for (int r = 0; r < 4; ++r)
        for (int j = 0, scale = 1; j < 4; ++j, scale *= 16)
            matrix[4 * r + j] = int16_t(kMatrixWords[r] / scale % 8);
    VkfPlay_InitZones(zones, p.zoneBounds);
    VkfPlay_ClearBlocks(blocks);
    // The pass rounds the rows up in place, 13 becoming 16, so it gets copies of the constants.
    int16_t columns[2] = {codec.columns[0], codec.columns[1]};
    int16_t rows[2] = {codec.rows[0], codec.rows[1]};
    VkfPlay_IntegArgs a{};
    a.zones = zones;
    a.slopes = p.slopes;
    a.intercepts = p.intercepts;
    std::memcpy(a.bounds, p.segmentBounds, sizeof a.bounds);
    a.levelUpper = 750;
    a.levelLower = 50;
    a.differenceUpper = p.upperTolerance;
    a.differenceLower = p.lowerLimit;
    a.blocks = blocks;
    a.blockLevelUpper = 750;
    a.blockLevelLower = 50;
    a.blockWidthCode = codec.blockWidthCode;
    a.blockHeightCode = codec.blockHeightCode;
    a.stream = plane;
    a.divisor = 1;
    a.lineWidth = width;
    a.lineCount = height;
    a.columns = columns;
    a.rows = rows;
    a.columnStep = 4;
    a.rowStep = 4;
    a.levelOffset = 32;
    a.unused = 1023;
    a.levelShiftCode = 2;
    a.matrix = matrix;
    return VkfPlay_IntegratePlane(a);
}

}  // namespace p01
