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

#define QL_AT(field) uint16_t(offsetof(ec137::qlVKFdevelopInfo, field))

// One codec, with the table id 311; it neither checks nor adds the shot's sharpening amount.
constexpr qlRawModCodec kCodecs[] = {
    {0x1370000, 311},
};

// The white balance reads rows 1 and 4 of every six plane rows.
constexpr AwbCodecRows kAwbRows[] = {
    {0x1370000, false, 63, 18, 16, 6},
};

// Flash preset records of the light codes that have one of their own; code 140 has none.
constexpr AwbFlashPreset kFlashPresets[] = {
    {1, 88}, {135, 92}, {133, 96}, {134, 104}, {137, 108}, {138, 112},
};

constexpr uint32_t kTen = 0x41200000;  // 10.0f
constexpr uint32_t kOne = 0x3F800000;  // 1.0f

constexpr qlFixedValue kFixedValues[] = {
    {0x1803, QL_AT(version), 0, qlFixedValue::U32, qlFixedValue::Equal, 0x20001},
    {0x1803, QL_AT(version), 1, qlFixedValue::F32, qlFixedValue::Equal, kTen},
    {0x1810, QL_AT(image), 0, qlFixedValue::U32, qlFixedValue::Equal, 3264},
    {0x1810, QL_AT(image), 1, qlFixedValue::U32, qlFixedValue::Equal, 2448},
    {0x1810, QL_AT(image), 2, qlFixedValue::F32, qlFixedValue::Equal, kOne},
    {0x1810, QL_AT(image), 4, qlFixedValue::U32, qlFixedValue::Equal, 8},
    {0x1810, QL_AT(image), 5, qlFixedValue::U32, qlFixedValue::Equal, 24},
    {0x1810, QL_AT(image), 6, qlFixedValue::U32, qlFixedValue::Equal, 257},
    {0x100a, QL_AT(r100a), 0, qlFixedValue::U16, qlFixedValue::Equal, 0},
    {0x1029, QL_AT(r1029), 0, qlFixedValue::U16, qlFixedValue::Equal, 2},
    {0x102a, QL_AT(shot), 0, qlFixedValue::U16, qlFixedValue::Equal, 68},
    {0x102d, QL_AT(cameraSettings), 0, qlFixedValue::U16, qlFixedValue::Equal, 92},
    {0x1030, QL_AT(r1030), 0, qlFixedValue::U16, qlFixedValue::Equal, 118},
    {0x1030, QL_AT(r1030), 1, qlFixedValue::U16, qlFixedValue::Equal, 8},
    {0x1030, QL_AT(r1030), 2, qlFixedValue::U16, qlFixedValue::Equal, 8},
    {0x1030, QL_AT(r1030), 3, qlFixedValue::U16, qlFixedValue::Equal, 1648},
    {0x1030, QL_AT(r1030), 4, qlFixedValue::U16, qlFixedValue::Equal, 1242},
    {0x1030, QL_AT(r1030), 5, qlFixedValue::U16, qlFixedValue::Equal, 12},
    {0x1030, QL_AT(r1030), 54, qlFixedValue::U16, qlFixedValue::Equal, 4},
    {0x1835, QL_AT(decoder), 0, qlFixedValue::U32, qlFixedValue::AtMost, 2},
    {0x1835, QL_AT(decoder), 1, qlFixedValue::U32, qlFixedValue::Equal, 0},
    {0x1835, QL_AT(decoder), 2, qlFixedValue::U32, qlFixedValue::Equal, 514},
};

#undef QL_AT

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
