#include "qlEC137Profile.h"

#include <cstddef>

#include "awb/AwbRecords.h"
#include "awb/qlAwbDriver.h"
#include "qlEC137DevelopInfo.h"
#include "qlEC137Pipeline.h"
#include "qlEC140ReferenceWords.h"

namespace {

// Unscrambles the camera file's scrambled blocks and the white sample's pixel words.
constexpr uint32_t kScrambleKey = 0x3A5C96E1;

// One codec, with the table id 311: it neither checks nor adds the shot's sharpening amount, and
// its chroma suppression takes its knee from the develop table.
constexpr qlRawModCodec kCodecs[] = {
    {0x1370000, 311, {}, {false, false, false, true}},
};

// The white balance reads rows 1 and 4 of every six plane rows.
constexpr AwbCodecRows kAwbRows[] = {
    {0x1370000, false, 63, 18, 16, 6},
};

// Flash preset records of the light codes that have one of their own; code 140 has none.
constexpr AwbFlashPreset kFlashPresets[] = {
    {1, 88}, {135, 92}, {133, 96}, {134, 104}, {137, 108}, {138, 112},
};

constexpr auto kFixedValues = qlVkfFixedValues<ec137::qlVKFdevelopInfo>({3264, 2448, 1648, 1242});

// The EC137 tables carry the EC140 tuning in every word the shared stages read.
constexpr auto kReferenceWords = ec140::makeReferenceWords();

}  // namespace

// Seven light-source modes: no mode for develop code 17.
const AwbGeneration kEC137AwbGeneration = {kAwbTableWords, {}, kAwbRows, kFlashPresets, 7};

const qlRawModProfile kEC137Profile = {
    "EC137",
    kCodecs,
    kFixedValues,
    {34, 3344, 2484, 1, 1, 16, 18, 3279, 2465, 3318, 18, 3321, 2465, {0, 0, 0, 0}},
    kScrambleKey,
    1,
    3,
    kReferenceWords,
    &qlEC137Pipeline,
    &kAwbWhiteBalance<kScrambleKey, kEC137AwbGeneration>,
    &ec137::kDevelopInfoLayout,
    nullptr,
    nullptr,
    2,
};
