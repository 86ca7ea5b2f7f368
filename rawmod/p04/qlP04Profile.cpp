#include "qlP04Profile.h"

#include <cstddef>

#include "firstline/qlFirstLineDevelopInfo.h"
#include "info/qlStandardDevelopInfo.h"
#include "qlCompactCodecSwitches.h"
#include "qlCompactFixedValues.h"
#include "qlP04Awb.h"
#include "qlP04DevelopSteps.h"
#include "qlP04DevelopTables.h"
#include "qlP04Pipeline.h"
#include "qlP04Sharpening.h"

namespace p04 {

const qlcImgLayout kSensor = {34, 2672, 1968, 1, 1, 24, 14, 2615, 1957, 2640, 14, 2643, 1957, {0, 0, 0, 0}};

}  // namespace p04

namespace {

using Info = firstline::qlVKFdevelopInfo;
using V = qlFixedValue;

#define QL_AT(field) uint16_t(offsetof(Info, field))

// What every file of the two codecs carries after the generation's leading values, in the
// order the create checks it.
constexpr qlFixedValue kOwnFixedValues[] = {
    {0x1030, QL_AT(r1030), 0, V::U16, V::Equal, 118},
    {0x1030, QL_AT(r1030), 1, V::U16, V::Equal, 8},
    {0x1030, QL_AT(r1030), 2, V::U16, V::Equal, 8},
    {0x1030, QL_AT(r1030), 5, V::U16, V::Equal, 12},
    {0x1030, QL_AT(r1030), 54, V::U16, V::Equal, 4},
    {0x1835, QL_AT(decoder), 0, V::U32, V::AtMost, 2},
    {0x1835, QL_AT(decoder), 1, V::U32, V::Equal, 0},
    {0x1835, QL_AT(decoder), 2, V::U32, V::Equal, 514},
    {0x102a, QL_AT(shot), 0, V::U16, V::Equal, 68},
    {0x102d, QL_AT(cameraSettings), 0, V::U16, V::Equal, 92},
    {0x1810, QL_AT(image), 0, V::U32, V::Equal, 2592},
    {0x1810, QL_AT(image), 1, V::U32, V::Equal, 1944},
    {0x1029, QL_AT(r1029), 0, V::U16, V::Equal, 2},
    {0x1030, QL_AT(r1030), 3, V::U16, V::Equal, 1320},
    {0x1030, QL_AT(r1030), 4, V::U16, V::Equal, 986},
};

#undef QL_AT

constexpr auto kFixedValues = qlCompactFixedValues(kOwnFixedValues);

// The record of the first line, whose develop table is this module's 4470 bytes.
constexpr auto kRequests = qlStandardDevelopInfoRequests<Info>();
constexpr qlDevelopInfoLayout kDevelopInfoLayout = [] {
    qlDevelopInfoLayout l = qlStandardDevelopInfoLayout<Info>(kRequests);
    l.developTable.bytes = p04::kDevelopTableBytes;
    return l;
}();

// The framework's stages as the EC119_121 module of this generation runs them (its matrix aside).
// A sharpening curve the camera's table cannot describe refuses the develop rather than
// sharpening nothing.
constexpr qlCodecSwitches kSwitches = [] {
    qlCodecSwitches s = compact::kCodecSwitches;
    s.apcRefusedCurveFails = true;
    return s;
}();

constexpr qlRawModCodec kCodecs[] = {
    {p04::kEC131, p04::kEC131TableId, {}, kSwitches, nullptr, {}, p04::kEC131TableVersion},
    {p04::kEC129, p04::kEC129TableId, {}, kSwitches, nullptr, {}, p04::kEC129TableVersion},
};

}  // namespace

const qlRawModProfile& qlP04Profile()
{
    static const qlRawModProfile profile = {
        "EC131_129",
        kCodecs,
        kFixedValues,
        p04::kSensor,
        0,  // the blocks are used as the parse library delivers them
        p04::kEC131TableVersion,
        p04::kTableWord3,
        p04::qlBuiltInTableWords(),
        &qlP04Pipeline,
        &p04::kWhiteBalance,
        &kDevelopInfoLayout,
        nullptr,
        &p04::kDevelopSteps,
        QL_RAW_UNSUPPORTED,
        0,
        nullptr,
        &p04::kSharpening,
    };
    return profile;
}
