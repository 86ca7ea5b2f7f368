// Values at capture from the camera's settings, the defaults of parameter-only objects, and the
// comparison, reflection and white-balance copy between sets.
#include <gtest/gtest.h>

#include "CoreObjects.h"

namespace devtest {
namespace {

using namespace devlib;

// Reads a signed 32-bit field at a byte offset into the set. Despite its name it is used for
// family-1 offsets as well.
int32_t F0(const qlDevT_ParamSet& set, uint32_t offset)
{
    return Get32(set, offset);
}

TEST(AtCapture, Family0TakesTheCamerasSettings)
{
    // Property 10 values 4, 5, 6 = 3, -1, 1; white balance 15; colour mode 2.
    CoreObject oHolder(0x01380000);
    // Property 6 carries the white balance and property 43 the colour mode. In property 10 the
    // words at index 4, 5 and 6 belong to items 0x2008, 0x2009 and 0x200a; 0xFFFF there is -1 in
    // 16 bits.
    auto& o = oHolder.Property(6, {15}).Property(10, {0, 0, 0, 0, 3, 0xFFFF, 1})
                  .Property(43, {2}).Ready();
    // Camera values are mapped and not simply copied: white balance 15 becomes 6, and the -1 for
    // item 0x2009 becomes -2.
    EXPECT_EQ(F0(o.edit, ps::kF0WhiteBalance), 6);
    EXPECT_EQ(F0(o.edit, ps::kF0Item2008), 3);
    EXPECT_EQ(F0(o.edit, ps::kF0Item2009), -2);
    EXPECT_EQ(F0(o.edit, ps::kF0Item200a), 9);
    EXPECT_EQ(F0(o.edit, ps::kF0ColourMode), 2);
    EXPECT_EQ(F0(o.edit, ps::kF0Item100c), 1);
    EXPECT_EQ(F0(o.edit, ps::kF0Temperature), 5200);
    EXPECT_EQ(F0(o.edit, ps::kF0Item400b), 1);
    EXPECT_EQ(F0(o.edit, ps::kF0ClickPoint), kNoPoint);
    EXPECT_EQ(static_cast<uint32_t>(F0(o.edit, ps::kF0ModelId)), 0x01380000u);
    EXPECT_EQ(o.info.thumbnailWidth, 160);
}

// Item 0x200A from the camera's setting (property 10, value 6): 1 and -1 map to their own
// values, anything else to the neutral 7.
TEST(AtCapture, Item200aFollowsTheCamerasSettingByItsMap)
{
    // The settings are raw 16-bit words, so 0xFFFF stands for -1 and gives 2, while 0xFFFE is -2,
    // has no entry of its own and falls back to 7.
    const struct {
        uint16_t setting;
        int32_t item;
    } cases[] = {{1, 9}, {0xFFFF, 2}, {0, 7}, {2, 7}, {0xFFFE, 7}};
    for (const auto& c : cases) {
        CoreObject oHolder(0x01380000);
        auto& o = oHolder.Property(6, {15}).Property(10, {0, 0, 0, 0, 3, 0xFFFF, c.setting}).Property(43, {2}).Ready();
        EXPECT_EQ(F0(o.edit, ps::kF0Item200a), c.item) << int16_t(c.setting);
    }
}

TEST(AtCapture, AbsentSettingsGiveTheirNeutralValues)
{
    CoreObject oHolder(0x01370000);
    // Properties 6 and 43 mark a missing setting with 0xFFFF, property 10 with 0x7FFF, since
    // 0xFFFF is a genuine -1 there.
    auto& o = oHolder.Property(6, {0xFFFF}).Property(10, {0, 0, 0, 0, 0x7FFF, 0, 0})
                  .Property(43, {0xFFFF}).Property(133, {0xFFFF}).Ready();
    EXPECT_EQ(F0(o.edit, ps::kF0WhiteBalance), 0);
    EXPECT_EQ(F0(o.edit, ps::kF0Item2008), 0);
    EXPECT_EQ(F0(o.edit, ps::kF0Item200a), 7);
    EXPECT_EQ(F0(o.edit, ps::kF0ColourMode), 0);
    EXPECT_EQ(F0(o.edit, ps::kF0Item100c), 1);
}

TEST(AtCapture, Ec223MapsItsColourModeAndCustomSettings)
{
    struct Case {
        uint16_t value2;
        int32_t colourMode;
    } cases[] = {{0, 0}, {1, 7}, {11, 17}, {9, 15}, {12, 1}, {13, 2}, {14, 4}, {15, 5}, {20, 18}};
    // In these cases 1, 9 and 11 move up by 6, to 7, 15 and 17. 12 and 13 become 1 and 2, but 14
    // and 15 become 4 and 5: 3 is passed over, and this model's list of colour modes has no 3
    // either.
    for (const Case& c : cases) {
        CoreObject oHolder(0x02230000);
    auto& o = oHolder.Property(264, {0, 0, c.value2, 5, 4, 0, 1}).Property(10, {0, 0, 0, 0, 0, 2, 0xFFFE})
                      .Ready();
        EXPECT_EQ(F0(o.edit, ps::kF0ColourMode), c.colourMode) << c.value2;
        EXPECT_EQ(F0(o.edit, ps::kF0Item2009), 2);
        // -2 has its own value, 3, for this model, where 0x01380000 answers the neutral 7.
        EXPECT_EQ(F0(o.edit, ps::kF0Item200a), 3);
        // The last four words of property 264 are the custom settings, stored with 2 added: 5, 4,
        // 0, 1 give 3, 2, -2, -1 in four adjacent 32-bit fields. They are taken over only for
        // value 9; the other cases supply the same words and the first field stays 0.
        if (c.value2 == 9) {
            EXPECT_EQ(F0(o.edit, ps::kF0Item2024), 3);
            EXPECT_EQ(F0(o.edit, ps::kF0Item2024 + 4), 2);
            EXPECT_EQ(F0(o.edit, ps::kF0Item2024 + 8), -2);
            EXPECT_EQ(F0(o.edit, ps::kF0Item2024 + 12), -1);
        } else {
            EXPECT_EQ(F0(o.edit, ps::kF0Item2024), 0);
        }
    }
}

TEST(AtCapture, Family1TakesItsOwnArea)
{
    CoreObject oHolder(0x01190000);
    auto& o = oHolder.Property(6, {16}).Property(10, {0, 0, 0, 0, 1, 0xFFFF, 0x7FFF})
                  .Property(43, {3}).Ready();
    // 16 gives white balance 6 here. The -1 for item 0x2009 stays -1, where family 0 makes it -2,
    // and the missing 0x7FFF becomes 0.
    EXPECT_EQ(F0(o.edit, ps::kF1WhiteBalance), 6);
    EXPECT_EQ(F0(o.edit, ps::kF1Item2008), 1);
    EXPECT_EQ(F0(o.edit, ps::kF1Item2009), -1);
    EXPECT_EQ(F0(o.edit, ps::kF1Item200a), 0);
    EXPECT_EQ(F0(o.edit, ps::kF1ColourMode), 3);
    EXPECT_EQ(static_cast<uint32_t>(F0(o.edit, ps::kF1ModelId)), 0x01190000u);
    // The model id is in the family-0 field too, so it can be read there whichever family the set
    // belongs to.
    EXPECT_EQ(static_cast<uint32_t>(F0(o.edit, ps::kF0ModelId)), 0x01190000u);
}

TEST(PluralDefaults, EveryItemHoldsNoValue)
{
    CoreObject f0Holder(0x01390000, true);
    auto& f0 = f0Holder.Ready();
    // The + 12 reaches the last of the four custom fields, so the whole run is known to be filled
    // as far as its end.
    for (uint32_t offset : {ps::kF0WhiteBalance, ps::kF0Temperature, ps::kF0Item200e, ps::kF0Item2024 + 12})
        EXPECT_EQ(F0(f0.edit, offset), kNoValue) << offset;
    CoreObject f1Holder(0x01100000, true);
    auto& f1 = f1Holder.Ready();
    for (uint32_t offset : {ps::kF0WhiteBalance, ps::kF1Item2008, ps::kF1ColourMode, ps::kF1Item400b})
        EXPECT_EQ(F0(f1.edit, offset), kNoValue) << offset;
    // The click flag is a mark and not an item, so it is 0 where the items hold kNoValue.
    EXPECT_EQ(Get16(f1.edit, ps::kF1ClickFlag), 0);
}

TEST(Compare, ItemsWithoutEffectAreIgnored)
{
    CoreObject oHolder(0x01380000);
    auto& o = oHolder.Property(6, {1}).Ready();
    // 0x400b counts only for the strict comparison.
    Set32(o.edit, ps::kF0Item400b, 0);
    // qlDevCompareSets answers 1 for equal and 0 for different, with the last argument asking for
    // the strict comparison. qlDevCompareParamValues answers 0 for equal and 0x05000051 for
    // different, and here it agrees with the strict result.
    EXPECT_EQ(qlDevCompareSets(o, kEditSet, kReflectedSet, false), 1);
    EXPECT_EQ(qlDevCompareSets(o, kEditSet, kReflectedSet, true), 0);
    EXPECT_EQ(qlDevCompareParamValues(&o, kEditSet, kReflectedSet), 0x05000051);
    // Puts the edit set back to equal, so the next difference is the only one.
    o.edit = o.reflected;
    // The colour settings count only in colour mode 6.
    Set32(o.edit, ps::kF0Item2008, 4);
    EXPECT_EQ(qlDevCompareParamValues(&o, kEditSet, kAtCapture), 0);
    Set32(o.edit, ps::kF0ColourMode, 6);
    EXPECT_EQ(qlDevCompareParamValues(&o, kEditSet, kAtCapture), 0x05000051);
    o.edit = o.reflected;
    // Coordinates beyond a curve's point count are no part of it.
    Set16(o.edit, ps::kF0Curves, 2);
    Set16(o.edit, ps::kF0Curves + 2, 10);
    o.reflected = o.edit;
    // A pair takes 4 bytes after the 2-byte count, so this is the x of the sixth point, while the
    // count is 2.
    Set16(o.edit, ps::kF0Curves + 2 + 4 * 5, 99);
    EXPECT_EQ(qlDevCompareParamValues(&o, kEditSet, kReflectedSet), 0);
    EXPECT_EQ(qlDevCompareParamValues(&o, kEditSet, 3), 0x05000051) << "an unknown kind is different";
    // With a null object the status is 0x05000061 even though kind 5 is also passed.
    EXPECT_EQ(qlDevCompareParamValues(nullptr, 1, 5), 0x05000061);
}

TEST(Compare, Family1ComparesItsOwnArea)
{
    CoreObject oHolder(0x01190000);
    auto& o = oHolder.Ready();
    Set32(o.edit, ps::kF0WhiteBalance, 3);  // family-0 fields are no part of a family-1 set
    // The reserved field lies inside family 1's own area and is still left out of the comparison.
    Set32(o.edit, ps::kF1Reserved, 5);
    EXPECT_EQ(qlDevCompareParamValues(&o, kEditSet, kReflectedSet), 0);
    Set32(o.edit, ps::kF1WhiteBalance, 2);
    EXPECT_EQ(qlDevCompareParamValues(&o, kEditSet, kReflectedSet), 0x05000051);
}

TEST(Reflect, CopiesEitherWay)
{
    CoreObject oHolder(0x01400000);
    auto& o = oHolder.Ready();
    Set32(o.edit, ps::kF0Item2006, 7);
    // Direction 0 copies the edit set to the reflected set, 1 copies it back, and any other value
    // tried here is refused.
    EXPECT_EQ(qlDevReflectParamValues(&o, 0), 0);
    EXPECT_EQ(F0(o.reflected, ps::kF0Item2006), 7);
    // Overwrites the 7 first, so that finding it again proves the copy back took place.
    Set32(o.edit, ps::kF0Item2006, 1);
    EXPECT_EQ(qlDevReflectParamValues(&o, 1), 0);
    EXPECT_EQ(F0(o.edit, ps::kF0Item2006), 7);
    EXPECT_EQ(qlDevReflectParamValues(&o, 2), 0x05000060);
    EXPECT_EQ(qlDevReflectParamValues(nullptr, 0), 0x05000061);
    Set32(o.edit, ps::kF0Item2006, 3);
    // This restores from the capture values and not from the reflected set: the result is 0,
    // although the reflected set still holds 7.
    EXPECT_EQ(qlDevSetAllParamValueToAtCapture(&o), 0);
    EXPECT_EQ(F0(o.edit, ps::kF0Item2006), 0);
}

TEST(CopyClick, CopiesTheWhiteBalanceResultsBetweenObjectsOfOneModel)
{
    CoreObject fromHolder(0x01380000);
    auto& from = fromHolder.Ready();
    CoreObject toHolder(0x01380000);
    auto& to = toHolder.Ready();
    // Fills the whole result area with one recognisable byte, so a single byte from its middle
    // shows that the copy arrived.
    std::memset(from.edit.bytes + ps::kF0WbArea, 0x5A, ps::kF0WbAreaSize);
    EXPECT_EQ(qlDevCopyClickWBCoefs(&from, &to), 0);
    EXPECT_EQ(to.edit.bytes[ps::kF0WbArea + 17], 0x5A);
    // The receiving object is also switched to white balance -1, in the fields of both families,
    // but gets no click point: it takes over the results, not the click.
    EXPECT_EQ(F0(to.edit, ps::kF0WhiteBalance), -1);
    EXPECT_EQ(F0(to.edit, ps::kF1WhiteBalance), -1);
    EXPECT_EQ(F0(to.edit, ps::kF0ClickPoint), kNoPoint);
    // Both objects are family 0, but the model ids differ, and that alone is enough for refusal.
    CoreObject other(0x01400000);
    EXPECT_EQ(qlDevCopyClickWBCoefs(&from, &other.Ready()), 0x05000051);
    EXPECT_EQ(qlDevCopyClickWBCoefs(nullptr, &to), 0x05000061);
}

}  // namespace
}  // namespace devtest
