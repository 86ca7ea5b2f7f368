// The parameter calls over the family tables: range and step tests, value enumerations,
// click points, the monochrome switch, set moves and the refused kinds and directions.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "LbParamApi.h"
#include "LbParamTables.h"

using namespace devlibb;

namespace {

// Builds an object by hand, without the library's own creation call. make_unique value-initialises
// it, so the tests rely on value fields they do not set reading 0. The stored size is the bound
// that click points are tested against.
std::unique_ptr<qlDevT_RAWObject> Object(int32_t family, int32_t sub, uint16_t width = 4000, uint16_t height = 3000)
{
    auto o = std::make_unique<qlDevT_RAWObject>();
    o->family = family;
    o->subGeneration = sub;
    o->fullView.storedWidth = width;
    o->fullView.storedHeight = height;
    o->created = 1;
    return o;
}

// Walks the list as a caller would: Head gives the first value, and Next replaces it in place
// until kParamEnd comes back. If Head already gives kParamEnd, the result is empty.
std::vector<int32_t> Enumerate(qlDevT_RAWObject* o, uint32_t item)
{
    std::vector<int32_t> values;
    int32_t v = 0;
    EXPECT_EQ(GetSupportParamValueHead(o, item, &v), 0);
    // The guard stops an enumeration that never reaches kParamEnd after 1000 values, so the test
    // fails on the comparison instead of hanging.
    for (int guard = 0; v != kParamEnd && guard < 1000; ++guard) {
        values.push_back(v);
        EXPECT_EQ(GetSupportParamValueNext(o, item, &v), 0);
    }
    return values;
}

uint32_t Answer(qlDevT_RAWObject* o, uint32_t item, int32_t value)
{
    // Starts at 99 so that a call returning 0 without writing its answer does not look like a real
    // one.
    uint32_t answer = 99;
    EXPECT_EQ(IsSupportParamValue(o, item, value, &answer), 0);
    return answer;
}

TEST(LbParams, ColourTemperatureFollowsItsStepGrid)
{
    auto o = Object(4, 0);
    // 5250 lies inside the range but between two steps of 100, while 10100 is on the grid but past
    // the maximum of 10000.
    EXPECT_EQ(Answer(o.get(), 0x643003, 5250), kAnswerUnsupported);
    EXPECT_EQ(Answer(o.get(), 0x643003, 5200), kAnswerSupported);
    EXPECT_EQ(Answer(o.get(), 0x643003, 10100), kAnswerUnsupported);
    // A refused value comes back as plain 96, without the 0x5000000 prefix that a null object gets
    // from the same call.
    EXPECT_EQ(SetParamValue(o.get(), 0x643003, 5250), 96);
    EXPECT_EQ(SetParamValue(o.get(), 0x643003, 5200), 0);
    EXPECT_EQ(o->edit.colourTemperature, 5200);
    const std::vector<int32_t> temperatures = Enumerate(o.get(), 0x643003);
    // Both ends count: (10000 - 2800) / 100 + 1 = 73.
    ASSERT_EQ(temperatures.size(), 73u);
    EXPECT_EQ(temperatures.front(), 2800);
    EXPECT_EQ(temperatures[1], 2900);
    EXPECT_EQ(temperatures.back(), 10000);
}

TEST(LbParams, RangesAndBooleansEnumerateEveryValue)
{
    auto o = Object(5, 0);
    std::vector<int32_t> expected;
    for (int v = -20; v <= 20; ++v)
        expected.push_back(v);
    EXPECT_EQ(Enumerate(o.get(), 0x2006), expected);
    EXPECT_EQ(Enumerate(o.get(), 0x400D), (std::vector<int32_t>{0, 1}));
    // This item has a list of separate values, so nothing between 0 and 5 may appear.
    EXPECT_EQ(Enumerate(o.get(), 0x1007), (std::vector<int32_t>{0, 5}));
    o->reflected.clickPoint = kParamEnd;  // as every object holds once created
    EXPECT_EQ(Enumerate(o.get(), 0x7002), std::vector<int32_t>{});
}

TEST(LbParams, ClickPointsMustLieInsideTheImage)
{
    auto o = Object(5, 0);
    // A click point packs x into the upper 16 bits and y into the lower, so this is x 16, y 32.
    EXPECT_EQ(Answer(o.get(), 0x7002, 16 * 65536 + 32), kAnswerSupported);
    // x equals the stored width of 4000 here and y equals the height of 3000 below. Both are
    // refused, so the last valid position is 3999, 2999.
    EXPECT_EQ(Answer(o.get(), 0x7002, 4000 * 65536 + 32), kAnswerUnsupported);
    EXPECT_EQ(Answer(o.get(), 0x7002, 16 * 65536 + 3000), kAnswerUnsupported);
}

TEST(LbParams, MonochromeStyleClosesSharpnessItemsOfFamily7)
{
    auto o = Object(7, 2);
    o->edit.effectiveStyleId = 134;
    int32_t minimum = 0, maximum = 0;
    // A closed item is still answered with status 0. Only the limits, both kParamEnd, tell the
    // caller that it has no range.
    EXPECT_EQ(GetParamValue(o.get(), kKindMinimum, 0x2009, &minimum), 0);
    EXPECT_EQ(GetParamValue(o.get(), kKindMaximum, 0x2009, &maximum), 0);
    EXPECT_EQ(minimum, kParamEnd);
    EXPECT_EQ(maximum, kParamEnd);
    // With the item closed even the neutral 0 is refused, and kParamEnd is accepted as its value.
    EXPECT_EQ(Answer(o.get(), 0x2009, 0), kAnswerUnsupported);
    EXPECT_EQ(Answer(o.get(), 0x2009, kParamEnd), kAnswerSupported);
    int32_t def = 0;
    // 0x1019 works the other way round: its default is 0 under style 134 and kParamEnd under 129.
    EXPECT_EQ(GetParamValue(o.get(), kKindDefault, 0x1019, &def), 0);
    EXPECT_EQ(def, 0);
    // Changing the style on the same object is enough, because the answers follow the current edit
    // set at each call.
    o->edit.effectiveStyleId = 129;
    EXPECT_EQ(GetParamValue(o.get(), kKindDefault, 0x1019, &def), 0);
    EXPECT_EQ(def, kParamEnd);
    EXPECT_EQ(Answer(o.get(), 0x2009, -4), kAnswerSupported);
}

TEST(LbParams, LimitsAndDefaultsFollowTheFamilyTables)
{
    // The same item can differ by sub-generation: the minimum of 0x643003 is 2500 for 7/2 but 2800
    // for 7/1. Status 0x5000007 and 0x5000060 are two different refusals, and a row with either
    // has a value of 0 that is not compared.
    struct Case {
        int32_t family, sub;
        uint32_t kind, item;
        int32_t status, value;
    } cases[] = {
        {1, 0, kKindMinimum, 0x2008, 0, -1},       {3, 2, kKindMaximum, 0x200A, 0, 3},
        {3, 1, kKindMinimum, 0x200A, 0, -1},       {3, 1, kKindMinimum, 0x643003, 0x5000007, 0},
        {7, 2, kKindMinimum, 0x643003, 0, 2500},   {7, 1, kKindMinimum, 0x643003, 0, 2800},
        {2, 1, kKindMaximum, 0x2012, 0, 5},        {1, 0, kKindMaximum, 0x2004, 0x5000060, 0},
        {2, 1, kKindDefault, 0x643003, 0, 5200},   {4, 0, kKindDefault, 0x200A, 0, 3},
        {3, 1, kKindDefault, 0x1011, 0x5000007, 0}, {7, 0, kKindDefault, 0x4015, 0, kParamEnd},
        {7, 5, kKindDefault, 0x4015, 0, 0},        {6, 0, kKindDefault, 0x100C, 0, 1},
        {7, 0, kKindDefault, 0x1022, 0, 129},      {5, 0, kKindMaximum, 0x400D, 0, 1},
    };
    for (const Case& c : cases) {
        auto o = Object(c.family, c.sub);
        int32_t v = 0;
        EXPECT_EQ(GetParamValue(o.get(), c.kind, c.item, &v), c.status) << c.family << " " << std::hex << c.item;
        if (c.status == 0) {
            EXPECT_EQ(v, c.value) << c.family << " " << std::hex << c.item;
        }
    }
}

TEST(LbParams, BlockDefaultsAndNullBuffers)
{
    auto o = Object(2, 1);
    // The call is given no buffer size, so the caller must provide room for the whole block, here
    // 24 words. Index 23 is checked to show that it is filled to the end.
    uint16_t curves[24] = {};
    EXPECT_EQ(GetParamValue(o.get(), kKindDefault, 0x5013, curves), 0);
    EXPECT_EQ(curves[0], 64);
    EXPECT_EQ(curves[7], 224);
    EXPECT_EQ(curves[23], 224);
    EXPECT_EQ(GetParamValue(o.get(), kKindAtCapture, 0x5013, nullptr), 0x5000062);
    auto f4 = Object(4, 1);
    qlDevT_ToneCurve12 tone[3] = {};
    EXPECT_EQ(GetParamValue(f4.get(), kKindDefault, 0x5016, tone), 0);
    // The last of the three curves is read, which shows that the default fills the whole array and
    // not just its first element.
    EXPECT_EQ(tone[2].count, 2);
    EXPECT_EQ(tone[2].points[2], 255);
}

TEST(LbParams, KindsDirectionsAndNullObjects)
{
    auto o = Object(5, 0);
    int32_t v = 0;
    // Three refusals with their own codes: an unknown kind gives 0x5000060, a null object
    // 0x5000061, and an item that family 5 does not have 0x5000007.
    EXPECT_EQ(GetParamValue(o.get(), 6, 0x2006, &v), 0x5000060);
    EXPECT_EQ(GetParamValue(nullptr, 1, 0x2006, &v), 0x5000061);
    EXPECT_EQ(GetParamValue(o.get(), kKindEdit, 0x2012, &v), 0x5000007);
    EXPECT_EQ(SetParamValue(nullptr, 0x2006, 1), 0x5000061);
    o->edit.v2006 = 5;
    // Direction 2 is refused before anything is copied, so the reflected value stays 0. Direction
    // 0 then copies edit to reflected.
    EXPECT_EQ(ReflectParamValues(o.get(), 2), 0x5000007);
    EXPECT_EQ(o->reflected.v2006, 0);
    EXPECT_EQ(ReflectParamValues(o.get(), 0), 0);
    EXPECT_EQ(o->reflected.v2006, 5);
    // A null object gives plain 98 here, while GetParamValue and SetParamValue answer 0x5000061.
    EXPECT_EQ(ReflectParamValues(nullptr, 0), 98);
    // The at-capture value was never set and is 0, so the edited 5 goes back to 0.
    EXPECT_EQ(SetAllParamValueToAtCapture(o.get()), 0);
    EXPECT_EQ(o->edit.v2006, 0);
    EXPECT_EQ(CompareParamValues(o.get(), 0, 7), 0x5000062);
    EXPECT_EQ(CompareParamValues(o.get(), 0, 1), 0);
    // One changed field is enough to turn the equal result 0 into 0x5000051.
    o->edit.v2006 = 1;
    EXPECT_EQ(CompareParamValues(o.get(), 0, 1), 0x5000051);
    EXPECT_EQ(WriteDevParamToRawEx(o.get(), nullptr), 0x500000A);  // no parse library bound: 10, prefixed
    auto f1 = Object(1, 0);
    // Family 1 is refused with 0x5000007 although no parse library is bound here either, so the
    // family is checked before the library is needed.
    EXPECT_EQ(WriteDevParamToRawEx(f1.get(), nullptr), 0x5000007);
    EXPECT_EQ(WriteDevParamToRawEx(nullptr, nullptr), 96);
}

TEST(LbParams, GatedAtCaptureReadsOfFamilies5To7)
{
    auto o = Object(5, 0);
    // The stored 2 must not show: outside style 134 a read of 0x1019 gives kParamEnd. 0x2009 is
    // open in that case and returns its stored 1.
    o->atCapture.v1019 = 2;
    o->atCapture.v2009 = 1;
    int32_t v = 0;
    EXPECT_EQ(GetParamValue(o.get(), kKindAtCapture, 0x1019, &v), 0);
    EXPECT_EQ(v, kParamEnd);
    EXPECT_EQ(GetParamValue(o.get(), kKindAtCapture, 0x2009, &v), 0);
    EXPECT_EQ(v, 1);
    auto f7 = Object(7, 0);
    // Style 134 reverses the gate: 0x1019 now returns its stored 3 and 0x2015 reads as kParamEnd.
    f7->atCapture.effectiveStyleId = 134;
    f7->atCapture.v1019 = 3;
    EXPECT_EQ(GetParamValue(f7.get(), kKindAtCapture, 0x1019, &v), 0);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(GetParamValue(f7.get(), kKindAtCapture, 0x2015, &v), 0);
    EXPECT_EQ(v, kParamEnd);
    // The at-capture read is refused for 7/0, although the default of the same item can be read
    // and is kParamEnd.
    EXPECT_EQ(GetParamValue(f7.get(), kKindAtCapture, 0x4015, &v), 0x5000007);
}

TEST(LbParams, CopyClickWhiteBalanceTakesTheSourceEditCoefficients)
{
    auto from = Object(5, 0);
    auto to = Object(5, 0);
    from->edit.clickWB = {1, {10, 20, 30, 40}};
    // Both fields get ordinary values first, so the checks below prove that the copy overwrites
    // them: white balance becomes -1 and the click point kParamEnd.
    to->edit.whiteBalance = 3;
    to->edit.clickPoint = 5;
    EXPECT_EQ(CopyClickWBCoefs(from.get(), to.get()), 0);
    const int32_t c3 = to->edit.clickWB.coefficient[3];
    EXPECT_EQ(c3, 40);
    EXPECT_EQ(to->edit.whiteBalance, -1);
    EXPECT_EQ(to->edit.clickPoint, kParamEnd);
}

TEST(LbParams, ItemEnumerationEndsWithZero)
{
    auto o = Object(7, 3);
    std::vector<uint32_t> items;
    uint32_t item = 0;
    EXPECT_EQ(GetSupportParamItemHead(o.get(), &item), 0);
    // The size limit keeps a list that never reaches 0 from looping forever.
    while (item != 0 && items.size() < 100) {
        items.push_back(item);
        EXPECT_EQ(GetSupportParamItemNext(o.get(), &item), 0);
    }
    // Outside the monochrome style the family passes over 0x1019 and 0x1020, which do not apply.
    ASSERT_EQ(items.size(), 15u);
    // Two positions are pinned as well as the count, because callers see the items in this order.
    EXPECT_EQ(items[5], 0x7018u);
    EXPECT_EQ(items[13], 0x4015u);
    // Stepping on from the end marker gives 0 again, so a caller that goes one step too far does
    // not start the list over.
    EXPECT_EQ(GetSupportParamItemNext(o.get(), &item), 0);
    EXPECT_EQ(item, 0u);
    auto bad = Object(9, 0);
    EXPECT_EQ(GetSupportParamItemHead(bad.get(), &item), 0x5000007);
}

}  // namespace
