/*
 * Describes three codecs to the framework as constant tables: two sensor records, the values a
 * file must carry, and one profile that ties them to the module's decoder, pipeline, white-balance
 * library and develop steps. Values common to the three codecs stand in one list; the lists that
 * follow the sensor come from one macro, expanded once per sensor. Codecs 0x1100000 and 0x1110000
 * point at the same record and list, so a change there reaches both.
 */
#include "qlP02Profile.h"

#include <cstddef>

#include "qlP02AwbLibrary.h"
#include "qlP02Decoder.h"
#include "qlP02DevelopInfo.h"
#include "qlP02DevelopSteps.h"
#include "qlP02TarnPipeline.h"

namespace p02 {

const qlcImgLayout kSensor110 = {34, 2376, 1728, 1, 1, 32, 14, 2303, 1717, 2340, 14, 2343, 1717, {0, 0, 0, 0}};
const qlcImgLayout kSensor112 = {34, 2144, 1560, 1, 1, 24, 14, 2071, 1549, 2108, 15, 2111, 1550, {0, 0, 0, 0}};

}  // namespace p02

namespace {

#define QL_AT(field) uint16_t(offsetof(p02::qlVKFdevelopInfo, field))

// Sign 0, exponent 130 - 127 = 3 and mantissa 1.25 give 1.25 x 8 = 10.
constexpr uint32_t kTen = 0x41200000;  // 10.0f
constexpr uint32_t kOne = 0x3F800000;  // 1.0f

// What every file of the three codecs carries; a float compares by its bits, so a NaN never
// passes.
constexpr qlFixedValue kFixedValues[] = {
    {0x1803, QL_AT(version), 0, qlFixedValue::U32, qlFixedValue::Equal, 0x20001},
    {0x1803, QL_AT(version), 1, qlFixedValue::F32, qlFixedValue::Equal, kTen},
    {0x1810, QL_AT(image), 2, qlFixedValue::F32, qlFixedValue::Equal, kOne},
    {0x1810, QL_AT(image), 4, qlFixedValue::U32, qlFixedValue::Equal, 8},
    {0x1810, QL_AT(image), 5, qlFixedValue::U32, qlFixedValue::Equal, 24},
    {0x1810, QL_AT(image), 6, qlFixedValue::U32, qlFixedValue::Equal, 257},
    {0x100a, QL_AT(r100a), 0, qlFixedValue::U16, qlFixedValue::Equal, 0},
    {0x1030, QL_AT(r1030), 0, qlFixedValue::U16, qlFixedValue::Equal, 102},
    {0x1030, QL_AT(r1030), 1, qlFixedValue::U16, qlFixedValue::Equal, 8},
    {0x1030, QL_AT(r1030), 2, qlFixedValue::U16, qlFixedValue::Equal, 8},
    {0x1030, QL_AT(r1030), 5, qlFixedValue::U16, qlFixedValue::Equal, 10},
    {0x1030, QL_AT(r1030), 46, qlFixedValue::U16, qlFixedValue::Equal, 4},
    {0x1835, QL_AT(decoder), 0, qlFixedValue::U32, qlFixedValue::AtMost, 2},
    {0x1835, QL_AT(decoder), 1, qlFixedValue::U32, qlFixedValue::Equal, 0},
    {0x1835, QL_AT(decoder), 2, qlFixedValue::U32, qlFixedValue::Equal, 514},
};

// The image size and the place of the white sample follow the sensor.
#define QL_CODEC_VALUES(WIDTH, HEIGHT, SAMPLE_X, SAMPLE_Y)                                   \
    {0x102a, QL_AT(shot), 0, qlFixedValue::U16, qlFixedValue::Equal, 54},                    \
    {0x102d, QL_AT(cameraSettings), 0, qlFixedValue::U16, qlFixedValue::Equal, 80},          \
    {0x1810, QL_AT(image), 0, qlFixedValue::U32, qlFixedValue::Equal, WIDTH},                \
    {0x1810, QL_AT(image), 1, qlFixedValue::U32, qlFixedValue::Equal, HEIGHT},               \
    {0x1029, QL_AT(r1029), 0, qlFixedValue::U16, qlFixedValue::Equal, 2},                    \
    {0x1030, QL_AT(r1030), 3, qlFixedValue::U16, qlFixedValue::Equal, SAMPLE_X},             \
    {0x1030, QL_AT(r1030), 4, qlFixedValue::U16, qlFixedValue::Equal, SAMPLE_Y}

// The white sample lies at the middle of the sensor area: 32 + 2272 / 2 = 1168 and 14 + 1704 / 2 =
// 866.
constexpr qlFixedValue kValues110[] = {QL_CODEC_VALUES(2272, 1704, 1168, 866)};
// Likewise 24 + 2048 / 2 = 1048 and 14 + 1536 / 2 = 782; size, sample and sensor record have to
// change together.
constexpr qlFixedValue kValues112[] = {QL_CODEC_VALUES(2048, 1536, 1048, 782)};

#undef QL_CODEC_VALUES
#undef QL_AT

// All three codecs develop with the module's one table, id 312.
const qlRawModCodec kCodecs[] = {
    {0x1100000, 312, {}, {}, &p02::kSensor110, kValues110},
    {0x1110000, 312, {}, {}, &p02::kSensor110, kValues110},
    {0x1120000, 312, {}, {}, &p02::kSensor112, kValues112},
};

}  // namespace

// The entries are positional, so their order must stay that of the profile's fields.
const qlRawModProfile kP02Profile = {
    "110_111_112",
    kCodecs,
    kFixedValues,
    p02::kSensor110,
    0,      // nothing of the develop information is scrambled
    1,
    3,
    {},
    &p02::qlP02Pipeline,
    &p02::kAwbLibrary,
    &p02::kDevelopInfoLayout,
    &p02::qlVkfDecode,
    &p02::kDevelopSteps,
    QL_RAW_FIXED_VALUE_DIFFERS,
};
