#include "qlP03Profile.h"

#include <cstddef>

#include "firstline/qlFirstLineDevelopInfo.h"
#include "qlCompactAwb.h"
#include "qlCompactCodecSwitches.h"
#include "qlCompactDevelopTables.h"
#include "qlCompactSharpening.h"
#include "qlCompactFixedValues.h"
#include "qlP03DevelopSteps.h"
#include "qlP03Pipeline.h"

namespace p03 {

const qlcImgLayout kSensor = {34, 2376, 1728, 1, 1, 32, 14, 2303, 1717, 2340, 14, 2343, 1717, {0, 0, 0, 0}};

}  // namespace p03

namespace {

using Info = firstline::qlVKFdevelopInfo;
using V = qlFixedValue;

#define QL_AT(field) uint16_t(offsetof(Info, field))

// The white sample is an 8 x 8 patch; its corner must leave the patch inside the file's frame
// (the frame width and height are words 1 and 2 of the sensor record).
constexpr uint32_t kFrameWidth = offsetof(Info, sensor) + 2;
constexpr uint32_t kFrameHeight = offsetof(Info, sensor) + 4;
constexpr uint32_t kPatch = 8;

// What every file of the two codecs carries after the generation's leading values, in the
// order the create checks it.
constexpr qlFixedValue kOwnFixedValues[] = {
    {0x1030, QL_AT(r1030), 1, V::U16, V::Equal, kPatch},
    {0x1030, QL_AT(r1030), 2, V::U16, V::Equal, kPatch},
    {0x1030, QL_AT(r1030), 5, V::U16, V::OneOf, 12, 10},  // the sample's bits
    {0x1835, QL_AT(decoder), 0, V::U32, V::AtMost, 2},
    {0x1835, QL_AT(decoder), 1, V::U32, V::Equal, 0},
    {0x1835, QL_AT(decoder), 2, V::U32, V::Equal, 514},
    {0x102a, QL_AT(shot), 0, V::U16, V::Equal, 68},
    {0x102d, QL_AT(cameraSettings), 0, V::U16, V::Equal, 92},
    {0x1810, QL_AT(image), 0, V::U32, V::Equal, 2272},
    {0x1810, QL_AT(image), 1, V::U32, V::Equal, 1704},
    {0x1029, QL_AT(r1029), 0, V::U16, V::Equal, 2},
    {0x1030, QL_AT(r1030), 3, V::U16, V::FitsIn, kFrameWidth, kPatch},
    {0x1030, QL_AT(r1030), 4, V::U16, V::FitsIn, kFrameHeight, kPatch},
};

#undef QL_AT

constexpr auto kFixedValues = qlCompactFixedValues(kOwnFixedValues);

// The generation's stages, with the median-path matrix divided toward zero.
constexpr qlCodecSwitches kSwitches = [] {
    qlCodecSwitches s = compact::kCodecSwitches;
    s.matrixMedianTruncated = true;
    return s;
}();

// Both codecs carry the camera's table of this generation (id 281); nothing below depends on
// which of the two a file names.
constexpr qlRawModCodec kCodecs[] = {
    {0x1190000, compact::kCameraTableId, {}, kSwitches},
    {0x1210000, compact::kCameraTableId, {}, kSwitches},
};

// Both codecs read the sensor rows for the white balance alike.
constexpr AwbCodecRows kAwbRows[] = {qlCompactAwbRows(0x1190000), qlCompactAwbRows(0x1210000)};

}  // namespace

namespace p03 {

const AwbGeneration kAwbGeneration = qlCompactAwbGeneration(kAwbRows);

}  // namespace p03

const qlRawModProfile& qlP03Profile()
{
    static const qlRawModProfile profile = {
        "EC119_121",
        kCodecs,
        kFixedValues,
        p03::kSensor,
        0,  // the blocks are used as the parse library delivers them
        compact::kBuiltInTableVersion,
        compact::kTableWord3,
        compact::qlBuiltInTableWords(),
        &qlP03Pipeline,
        &kCompactWhiteBalance<p03::kAwbGeneration>,
        &firstline::kDevelopInfoLayout,
        nullptr,
        &p03::kDevelopSteps,
        QL_RAW_UNSUPPORTED,
        0,
        nullptr,
        &kCompactSharpening,
    };
    return profile;
}
