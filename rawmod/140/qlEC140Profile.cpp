#include "qlEC140Profile.h"

#include <cstddef>

#include "awb/AwbRecords.h"
#include "awb/qlAwbDriver.h"
#include "qlEC140Pipeline.h"
#include "qlEC140DevelopInfo.h"
#include "qlEC140ReferenceWords.h"

namespace {

// Unscrambles the camera file's scrambled blocks and the white sample's pixel words.
constexpr uint32_t kScrambleKey = 0x6D2B79F5;

#define QL_AT(field) uint16_t(offsetof(ec140::qlVKFdevelopInfo, field))

constexpr auto kWordsOf312 = ec140::makeWordsOf312();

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

constexpr uint32_t kTen = 0x41200000;  // 10.0f
constexpr uint32_t kOne = 0x3F800000;  // 1.0f

constexpr qlFixedValue kFixedValues[] = {
    {0x1803, QL_AT(version), 0, qlFixedValue::U32, qlFixedValue::Equal, 0x20001},
    {0x1803, QL_AT(version), 1, qlFixedValue::F32, qlFixedValue::Equal, kTen},
    {0x1810, QL_AT(image), 0, qlFixedValue::U32, qlFixedValue::Equal, 3072},
    {0x1810, QL_AT(image), 1, qlFixedValue::U32, qlFixedValue::Equal, 2304},
    {0x1810, QL_AT(image), 2, qlFixedValue::F32, qlFixedValue::Equal, kOne},
    {0x1810, QL_AT(image), 4, qlFixedValue::U32, qlFixedValue::Equal, 8},
    {0x1810, QL_AT(image), 5, qlFixedValue::U32, qlFixedValue::Equal, 24},
    {0x1810, QL_AT(image), 6, qlFixedValue::U32, qlFixedValue::Equal, 0x101},
    {0x100a, QL_AT(r100a), 0, qlFixedValue::U16, qlFixedValue::Equal, 0},
    {0x1029, QL_AT(r1029), 0, qlFixedValue::U16, qlFixedValue::Equal, 2},
    {0x102a, QL_AT(shot), 0, qlFixedValue::U16, qlFixedValue::Equal, 68},
    {0x102d, QL_AT(cameraSettings), 0, qlFixedValue::U16, qlFixedValue::Equal, 92},
    {0x1030, QL_AT(r1030), 0, qlFixedValue::U16, qlFixedValue::Equal, 118},
    {0x1030, QL_AT(r1030), 1, qlFixedValue::U16, qlFixedValue::Equal, 8},
    {0x1030, QL_AT(r1030), 2, qlFixedValue::U16, qlFixedValue::Equal, 8},
    {0x1030, QL_AT(r1030), 3, qlFixedValue::U16, qlFixedValue::Equal, 1600},
    {0x1030, QL_AT(r1030), 4, qlFixedValue::U16, qlFixedValue::Equal, 1176},
    {0x1030, QL_AT(r1030), 5, qlFixedValue::U16, qlFixedValue::Equal, 12},
    {0x1030, QL_AT(r1030), 54, qlFixedValue::U16, qlFixedValue::Equal, 4},
    {0x1835, QL_AT(decoder), 0, qlFixedValue::U32, qlFixedValue::AtMost, 2},
    {0x1835, QL_AT(decoder), 1, qlFixedValue::U32, qlFixedValue::Equal, 0},
    {0x1835, QL_AT(decoder), 2, qlFixedValue::U32, qlFixedValue::Equal, 0x202},
};

#undef QL_AT

constexpr auto kReferenceWords = ec140::makeReferenceWords();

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
    kReferenceWords,
    &qlEC140Pipeline,
    &kAwbWhiteBalance<kScrambleKey, kEC140AwbGeneration>,
    &ec140::kDevelopInfoLayout,
};
