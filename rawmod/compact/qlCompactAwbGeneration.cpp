#include "qlCompactAwb.h"

#include "awb/AwbLibrary.h"
#include "awb/AwbRecords.h"
#include "awb/qlAwbIntegration.h"
#include "qlCompactWbSetting.h"
#include "qlRawModStatus.h"

namespace {

// Where the library's words sit in the generation's 837-word table. It has no reference-plane
// transform, no presets of types 9-11, one set of zone ranges with or without a flash, one set
// of flash limits for every light code, no flash colour point and no flash temperature shift;
// its two chroma-gain offsets serve both signs.
constexpr AwbWordRange kWordMap[] = {
    {0, 27, 0},       // kind, locus reference points P1, P0, P2
    {31, 1, 27},      {32, 1, 28},  {33, 1, 27}, {34, 1, 28},  // chroma-gain offsets
    {35, 4, 31},      // colour-crossing offsets
    {39, 4, 35},      // level-offset curve
    {43, 1, 39},      // scene-level offset
    {48, 8, 40},      // auto presets A and B
    {56, 20, 48},     // presets of types 1-5
    {88, 28, 68},     // flash presets by light code
    {120, 32, 96},    // white-locus segments
    {152, 120, 128},  // the zone records, plain and with a flash
    {304, 2, 280},    {306, 5, 282},  // x minimum: auto at its level points, types 1-5
    {314, 2, 287},    {316, 5, 289},  // x maximum
    {324, 1, 294},    {325, 1, 295},  // x limits with a flash
    {326, 2, 296},    {328, 5, 298},  // clamp x minimum
    {336, 2, 303},    {338, 5, 305},  // clamp x maximum
    {346, 1, 310},    {349, 1, 310},  // the flash clamp minimum, for every light code
    {347, 1, 311},    {348, 1, 312},  {350, 1, 311}, {351, 1, 312},  // its cap
    {352, 2, 316},    {356, 2, 316},  // flash x minimum, for every light code
    {354, 2, 318},    {358, 2, 318},  // flash x maximum
    {382, 8, 342},    // level points of the bands and the x limits
    {406, 4, 366},    // level points of the clamp x limits
    {427, 2, 387},    {432, 2, 387},  // limit-level points of the cap
    {434, 30, 394},   // band distances, the clamp band's x points
    {488, 317, 446},  // preset blend, zone weights, temperatures, their cap, colour sets
    // From here on the generation's table layouts differ.
    {827, 2, 763},    // the colour sets' blend below the locus
    {835, 2, 765},    {841, 10, 767}, // zone ranges of auto and types 1-5
    {921, 2, 765},    {923, 10, 767}, // the same after a flash
    {851, 2, 777},    {853, 2, 777},  // the flash zone range, for every light code
    {855, 3, 781},    // low-light blend levels and cap above the locus
    {860, 2, 784},    {872, 2, 784},  {864, 2, 788}, {876, 2, 788},  // flash-level points
    {868, 2, 792},    {880, 2, 792},  // flash band distances
    {886, 6, 808},    // integration window share by orientation
    {892, 7, 814},    // channel factors, reference level, origin
    {899, 4, 821},    // low-light distance weights
};

// The ranges before the colour sets' end, where every table layout of the generation keeps its
// words alike.
constexpr size_t kLeadingRanges = 39;
static_assert(kWordMap[kLeadingRanges - 1].fileWord + kWordMap[kLeadingRanges - 1].count == 763);

// Flash presets of the light codes with a record of their own; code 140 and every other code
// take the record of word 80.
constexpr AwbFlashPreset kFlashPresets[] = {
    {1, 88}, {135, 92}, {133, 96}, {134, 104}, {137, 108}, {138, 112},
};

constexpr AwbGenerationSwitches kSwitches = {
    .levelFactorAutoOnly = true,
    .zoneLevelSumWide = true,
    .withoutMatrixOption = true,
    .pixelCountOverSixteen = true,
    .locusPositions = true,
    .ambientShare = true,
    .withoutBrightnessGain = true,
    .colourBlendInPercent = true,
    .windowShareOfFixedArea = true,
    .integrationByThreeCodes = true,
    .zoneWeightFullOutsideCurve = true,
    .lowLightPlainDistances = true,
    .colourFixedPresetPoints = true,
    .flashClampBothEnds = true,
    .flashWithoutTemperatureShift = true,
    .temperatureHeldAtEnds = true,
    .customGainsPlain = true,
    .withoutCameraInfo = true,
    .integLowerBandFloor = true,
    .blockTestOnScaledLevel = true,
    .windowRowsInFours = true,
    .integrationModesApart = true,
    .statusLocusPositions = true,
};

// The integration area of the generation's sensor: columns 32 to 2304, rows 14 to 1710.
constexpr AwbIntegArea kArea = {32, 14, 2304, 1710};

}  // namespace

AwbGeneration qlCompactAwbGeneration(std::span<const AwbCodecRows> codecs)
{
    AwbGeneration g = {kAwbTableWords, kWordMap, codecs, kFlashPresets, kSwitches, 7};
    g.integArea = kArea;
    g.integrateWhiteSample = &qlCompactIntegrateWhiteSample;
    return g;
}

std::span<const AwbWordRange> qlCompactAwbLeadingWords()
{
    return std::span<const AwbWordRange>(kWordMap).first(kLeadingRanges);
}

namespace compactawb {

void WidenStrip(qlAwbGeometry* g)
{
    if (uint32_t(g->obLeft) + g->obWidth < g->width)
        g->obWidth = uint16_t(g->obWidth + 1);
}

}  // namespace compactawb

int32_t qlCompactAwbSetWbMode(const AwbGeneration& generation, void* state, int32_t setting)
{
    int32_t lightCode = 0;
    // A click's setting comes to the library before its colour result.
    awbdriver::LibraryIn(generation, state).clickPending = setting == -1;
    if (!qlCompactLightCodeOf(setting, &lightCode))
        return QL_RAW_BAD_SETTING;
    // A click starts the library as auto does.
    return awbdriver::SetWbMode(generation, state, setting == -1 ? 0 : setting);
}

int32_t qlCompactAwbColourResult(const AwbGeneration& generation, void* state, const int32_t gains[4],
                                 int16_t result[29])
{
    if (const int32_t s = awbdriver::ColourResult(generation, state, gains, result))
        return s;
    AwbLibrary& library = awbdriver::LibraryIn(generation, state);
    if (!library.clickPending)
        return 0;
    library.clickPending = false;
    uint16_t cell[4];
    int16_t temperature = 0;
    if (library.play.GetWbGains(cell, &temperature) != 0)
        return 2;
    const int32_t applied[4] = {cell[0], cell[1], cell[2], cell[3]};
    return awbdriver::ColourResult(generation, state, applied, result);
}
