#include "qlEC139Profile.h"

#include <array>

#include "awb/AwbRecords.h"
#include "awb/qlAwbDriver.h"
#include "firstline/qlFirstLineDevelopInfo.h"
#include "firstline/qlFirstLinePipeline.h"
#include "firstline/qlFirstLineReferenceWords.h"
#include "firstline/qlFirstLineTables.h"

namespace {

// The camera writes its scrambled blocks with the same key as the EC140 cameras.
constexpr uint32_t kScrambleKey = 0x6D2B79F5;
constexpr uint32_t kCodec = 0x1390000;

constexpr uint16_t kFirstApcSet = 74;
constexpr uint16_t kApcSetBytes = 184;
// In every sharpening parameter set: the A-filter aperture curve (which no stage of this module
// reads) and the first seven words of the brightness gain curve.
constexpr std::array<int16_t, 8> kAFilterCurve = {5, 4, 10, 5, 5, 45, 8, 27};
constexpr std::array<int16_t, 7> kBrightnessCurve = {36, 6, 98, 78, 4, 5, 14};

// The words outside the sharpening sets in which the EC139 table differs from the EC140 one, by
// byte offset.
struct ByteWord {
    uint16_t byteOffset;
    int16_t value;
};
constexpr ByteWord kOwnWords[] = {
    {22, 0}, {24, 5}, {26, 16},  // demosaicing direction threshold, A-filter weight ramp
    {60, 8},                     // pre-mix detail gain: the whole A-filter detail
    // Luminance aperture correction: excess gain, upper knee, its gain curve, its brightness record.
    {3020, 576}, {3028, 4096},
    {3032, 5}, {3034, 11}, {3036, 10}, {3038, 14}, {3040, 14}, {3042, 21}, {3044, 8}, {3046, 33},
    {3048, 480}, {3052, 10}, {3062, 240},
    {4550, 95},  // level of the green-over-blue suppression
    // Colour styles: records 0, 1, 6 and 13 are more saturated.
    {4570, 180}, {4578, 170}, {4586, 160}, {4666, 200}, {4778, 180}, {4786, 170},
};

constexpr size_t kOwnWordCount =
    sizeof kOwnWords / sizeof kOwnWords[0] + 16 * (kAFilterCurve.size() + kBrightnessCurve.size());

constexpr std::array<qlTableWord, kOwnWordCount> makeOwnWords()
{
    std::array<qlTableWord, kOwnWordCount> out{};
    size_t n = 0;
    const auto put = [&](uint32_t byteOffset, int16_t value) { out[n++] = {uint16_t(byteOffset / 2), uint16_t(value)}; };
    for (const ByteWord& w : kOwnWords)
        put(w.byteOffset, w.value);
    for (uint32_t k = 0; k < 16; ++k) {
        const uint32_t set = kFirstApcSet + kApcSetBytes * k;
        for (size_t i = 0; i < kAFilterCurve.size(); ++i)
            put(set + 84 + 2 * i, kAFilterCurve[i]);
        for (size_t i = 0; i < kBrightnessCurve.size(); ++i)
            put(set + 158 + 2 * i, kBrightnessCurve[i]);
    }
    return out;
}

constexpr auto kEC139Words = makeOwnWords();

constexpr qlCodecSwitches kSwitches = {
    // Shot word 10 is checked and its table word added at full size, with no bonus for shot
    // word 4.
    .shotAmountChecked = true,
    .shotAmountAdded = true,
    .chromaKneeFromTable = true,
    .withoutAFilterDetail = true,
    .coringFromProduct = true,
    .coringBoundFlat = true,
    .chromaFactorsReach128 = true,
    .chromaLevelFromRawGreen = true,
    .matrixMedianFullPrecision = true,
    .hokanPairsOneFurther = true,
    .hokanBlueEdgeFromFirstColumn = true,
};

constexpr qlRawModCodec kCodecs[] = {{kCodec, 313, kEC139Words, kSwitches}};

// Sensor rows are the integration's rows; of every four, rows 2 and 3 are read.
constexpr AwbCodecRows kAwbRows[] = {{kCodec, false, 15, 12, 32, 4}};

// Light code 140 has no record of its own and takes the one of the other codes.
constexpr AwbFlashPreset kFlashPresets[] = {{1, 88}, {135, 92}, {133, 96}, {134, 104}, {137, 108}, {138, 112}};

// The file's table lacks the four words of the reference layout's light-code-140 record: every
// later word lies four lower.
constexpr AwbWordRange kWordMap[] = {{0, 116, 0}, {120, kAwbTableWords - 120, 116}};

constexpr AwbGenerationSwitches kAwbSwitches = {
    .levelFactorAutoOnly = true,
    .innerSumsEveryType = true,
    .zoneLevelSumWide = true,
    .flashPointAnyLightCode = true,
    .withoutMatrixOption = true,
    .writeBackType6 = true,
    .pixelCountOverSixteen = true,
    .flashLimitsIgnoreLightCode = true,
    .clickPatchFromCorner = true,
};

// The line's values with the sensor's image size and white sample's size.
constexpr auto kFixedValues = qlVkfFixedValues<firstline::qlVKFdevelopInfo>({2592, 1944, 1320, 986});

}  // namespace

const AwbGeneration kEC139AwbGeneration = {kAwbTableWords, kWordMap, kAwbRows, kFlashPresets, kAwbSwitches};

const qlRawModProfile& qlEC139Profile()
{
    static const qlRawModProfile profile = {
        "EC139",
        kCodecs,
        kFixedValues,
        {34, 2672, 1968, 1, 1, 24, 14, 2615, 1957, 2640, 14, 2643, 1957, {0, 0, 0, 0}},
        kScrambleKey,
        kFirstLineTableVersion,
        kFirstLineTableWord3,
        firstline::kReferenceWords,
        &qlFirstLinePipelineWithoutAFilterAperture,
        &kAwbWhiteBalance<kScrambleKey, kEC139AwbGeneration>,
        &firstline::kDevelopInfoLayout,
    };
    return profile;
}
