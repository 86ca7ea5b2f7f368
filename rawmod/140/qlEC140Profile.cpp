#include "qlEC140Profile.h"

#include <cstddef>

#include "awb/AwbRecords.h"
#include "awb/qlAwbDriver.h"
#include "firstline/qlFirstLineDevelopInfo.h"
#include "firstline/qlFirstLinePipeline.h"
#include "firstline/qlFirstLineReferenceWords.h"

namespace {

// Unscrambles the camera file's scrambled blocks and the white sample's pixel words.
constexpr uint32_t kScrambleKey = 0x6D2B79F5;

constexpr auto kWordsOf312 = firstline::makeWordsOf312();

// The EC138 files check and add the shot's own sharpening amount; the EC140 files have none.
constexpr qlRawModCodec kCodecs[] = {
    {0x1380000, 312, kWordsOf312, {true, true, true}},
    {0x1400000, 320},
};

// Both codecs read two of every five sensor rows for the white balance.
constexpr AwbCodecRows kAwbRows[] = {
    {0x1380000, true, 31, 3, 16, 2},
    {0x1400000, true, 31, 3, 16, 2},
};

// Flash preset records of the light codes that have one of their own.
constexpr AwbFlashPreset kFlashPresets[] = {
    {1, 88}, {135, 92}, {133, 96}, {134, 104}, {137, 108}, {138, 112}, {140, 116},
};

constexpr auto kFixedValues = qlVkfFixedValues<firstline::qlVKFdevelopInfo>({3072, 2304, 1600, 1176});

}  // namespace

const AwbGeneration kEC140AwbGeneration = {kAwbTableWords, {}, kAwbRows, kFlashPresets};

const qlRawModProfile kEC140Profile = {
    "EC140",
    kCodecs,
    kFixedValues,
    {34, 3160, 2344, 1, 1, 64, 24, 3135, 2327, 36, 24, 39, 2327, {0, 0, 0, 0}},
    kScrambleKey,
    1,
    3,
    firstline::kReferenceWords,
    &qlFirstLinePipeline,
    &kAwbWhiteBalance<kScrambleKey, kEC140AwbGeneration>,
    &firstline::kDevelopInfoLayout,
};
