#include "qlEC137Profile.h"

#include <cstddef>

#include "awb/AwbRecords.h"
#include "awb/qlAwbDriver.h"
#include "firstline/qlFirstLinePipeline.h"
#include "firstline/qlFirstLineReferenceWords.h"
#include "qlEC137DevelopInfo.h"
#include "qlEC137TableWords.h"

namespace {

// Unscrambles the camera file's scrambled blocks and the white sample's pixel words.
constexpr uint32_t kScrambleKey = 0x3A5C96E1;

// One codec, with the table id 311. It neither checks nor adds the shot's sharpening amount;
// its chroma suppression takes its knee from the develop table; its graph has no A-filter
// aperture stage. Its demosaicing, colour matrix, suppression tables and sharpening curves work
// as EC139's; its sharpening sets, amounts, brightness curve and detail amounts are its own.
constexpr qlCodecSwitches kSwitches = {
    .chromaKneeFromTable = true,
    .withoutAFilterDetail = true,
    .coringFromProduct = true,
    .coringBoundFlat = true,
    .chromaFactorsReach128 = true,
    .matrixMedianFullPrecision = true,
    .hokanPairsOneFurther = true,
    .hokanBlueEdgeFromFirstColumn = true,
    .apcSetForLowSharpness = true,
    .sharpnessAmountAsTabulated = true,
    .brightnessCurveInPairs = true,
    .detailAmountBoostedByShot = true,
};

constexpr qlRawModCodec kCodecs[] = {
    {0x1370000, 311, ec137::kTableWords, kSwitches},
};

// The white balance reads rows 1 and 4 of every six plane rows; its window counts a row for
// every three plane rows, its blocks three times twice the row code, the row code a sixteenth
// of the window's height.
constexpr AwbCodecRows kAwbRows[] = {
    {0x1370000, false, 63, 18, 16, 2, 3, 16},
};

// Flash preset records of the light codes that have one of their own; code 140 has none.
constexpr AwbFlashPreset kFlashPresets[] = {
    {1, 88}, {135, 92}, {133, 96}, {134, 104}, {137, 108}, {138, 112},
};

// Where the library's words sit in this generation's 883-word table: it has no transform, no
// presets of types 9-11, one flash word where the reference table keeps one per light code, one
// zone-range set, and none of the reference-point data of the derivation path.
constexpr AwbWordRange kAwbWordMap[] = {
    {0, 44, 0},      // kind, reference points, offsets, level words
    {48, 8, 44},     // auto presets A and B
    {56, 20, 52},    // presets of types 1-5
    {88, 28, 72},    // flash presets by light code
    {120, 32, 100},  // white-locus segments
    {152, 120, 132}, // the two zone value sets
    {304, 7, 284},   // x minimum: interpolation, types 1-5
    {314, 7, 291},   // x maximum
    {324, 1, 298},   {325, 1, 299},
    {326, 7, 300},   // clamp x minimum
    {336, 7, 307},   // clamp x maximum
    {346, 1, 314},   {349, 1, 314},  // the flash clamp minimum, for every light code
    {347, 1, 315},   {348, 1, 316},  {350, 1, 315}, {351, 1, 316},
    {352, 2, 320},   {356, 2, 320},  // flash x limits, for every light code
    {354, 2, 322},   {358, 2, 322},
    {382, 8, 350},   // interpolation x of the limits and bands
    {406, 4, 374},
    {427, 1, 395},   {428, 1, 396},  {432, 1, 395}, {433, 1, 396},
    {434, 30, 402},  // band distances
    {469, 2, 437},   // low-light blend
    {488, 343, 456}, // preset blend levels, zone weights, temperatures, colour tables
    {835, 18, 803},  // zone ranges, inner windows, flash range
    {853, 2, 819},   // the flash range for every light code
    {921, 2, 803},   // no set of its own after a flash
    {923, 10, 809},
    {855, 15, 823},  // low-light words, flash x interpolation, flash bands
    {872, 2, 828},   {876, 2, 832},  {880, 2, 836},
    {882, 21, 850},  // sensor area, integration set-up, channel factors, level, origin, distances
    {904, 11, 872},  // flash level curve
};

constexpr auto kFixedValues = qlVkfFixedValues<ec137::qlVKFdevelopInfo>({3264, 2448, 1648, 1242});

}  // namespace

// Seven light-source modes: no mode for develop code 17; x points and distances as locus
// positions; the light's ambient share in place of its two amounts; no brightness gain; the
// flash colour point after any flash, colour sets cross-faded in percent, luminance weights
// rescaled to their own sum, zone levels summed without a 16-bit wrap.
constexpr AwbGenerationSwitches kAwbSwitches = {
    .zoneLevelSumWide = true,
    .flashPointAnyLightCode = true,
    .locusPositions = true,
    .ambientShare = true,
    .withoutBrightnessGain = true,
    .colourBlendInPercent = true,
    .luminanceWeightsKeepTheirSum = true,
};
const AwbGeneration kEC137AwbGeneration = {kAwbTableWords, kAwbWordMap, kAwbRows, kFlashPresets, kAwbSwitches, 7};

const qlRawModProfile kEC137Profile = {
    "EC137",
    kCodecs,
    kFixedValues,
    {34, 3344, 2484, 1, 1, 16, 18, 3279, 2465, 3318, 18, 3321, 2465, {0, 0, 0, 0}},
    kScrambleKey,
    1,
    3,
    firstline::kReferenceWords,  // the EC140 tuning in every word the shared stages read
    &qlFirstLinePipelineWithoutAFilterAperture,
    &kAwbWhiteBalance<kScrambleKey, kEC137AwbGeneration>,
    &ec137::kDevelopInfoLayout,
    nullptr,
    nullptr,
    QL_RAW_UNSUPPORTED,
    2,
};
