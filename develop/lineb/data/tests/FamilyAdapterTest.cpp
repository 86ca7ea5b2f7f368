/*
 * Tests the camera family adapters against a fake module that records the call it gets. A test
 * makes an object of some family and variant, sets parameters or plants file records, then
 * develops or writes and inspects the raw bytes: the parameter block, the request and the stored
 * records. The offsets in the checks are therefore the binary layout the modules and files depend
 * on. The s_ variables carry the recorded call and the module's behaviour, and are reset by hand
 * where a test must prove that no call was made.
 */
#include "DevelopImage.h"
#include "FamilyFixture.h"
#include "LbParamSet.h"

namespace devlibb::test {
namespace {

using namespace fam;

TEST_F(FamilyTest, FamiliesOneToThreeMapTheDevelopTypeToAModeAndRefuseOthers)
{
    Make(1, 0);
    // Pairs a develop type with the mode the module must receive: 1 and 3 share 512, 2 and 6 share
    // 32.
    struct Case { int32_t type, mode; } cases[] = {{0, 0}, {1, 512}, {3, 512}, {2, 32}, {6, 32}, {7, 7}};
    for (const Case& c : cases) {
        ASSERT_EQ(Develop(c.type, 284, 20), 0);
        EXPECT_EQ(s_call.mode, c.mode) << c.type;
    }
    // Remembers the count, so that the two refused types can be shown to return 96 without
    // reaching the module.
    const int calls = s_call.calls;
    EXPECT_EQ(Develop(5, 284, 20), 96);
    EXPECT_EQ(Develop(8, 284, 20), 96);
    EXPECT_EQ(s_call.calls, calls);
    // The short request: kind 0, left, right, top, bottom of the whole image, full scale.
    EXPECT_EQ(qlLoadHost16(s_call.request.data()), 0);
    // Right and bottom are inclusive, so an image of 3000 by 2000 ends at 2999 and 1999.
    EXPECT_EQ(int32_t(qlLoadHost32(s_call.request.data() + 6)), 2999);
    EXPECT_EQ(int32_t(qlLoadHost32(s_call.request.data() + 14)), 1999);
    EXPECT_EQ(qlLoadHost16(s_call.request.data() + 18), 4096);
}

TEST_F(FamilyTest, FamilyOneBlockCarriesTheClickOrTheCoefficients)
{
    qlDevT_RAWObject& o = Make(1, 0);
    o.edit.v400D = 1;
    o.edit.v2008 = -1;
    o.edit.v200A = 1;
    o.edit.whiteBalance = -1;
    // A click point packs x into the upper 16 bits and y into the lower.
    o.edit.clickPoint = (100 << 16) | 50;
    // Plays the module's part by writing results into the block: four coefficients from offset 58
    // and a colour temperature at 92.
    s_module = [](uint8_t* b) {
        for (int c = 0; c < 4; ++c)
            qlStoreHost32(b + 58 + 4 * c, 1000 + c);
        qlStoreHost32(b + 92, 5500);
    };
    ASSERT_EQ(Develop(0, 284, 20), 0);
    EXPECT_EQ(Block16(2), 1);
    EXPECT_EQ(Block16(6), 1);
    EXPECT_EQ(int16_t(Block16(8)), -1);
    EXPECT_EQ(Block16(12), 1);
    EXPECT_EQ(Block16(40), 0xFFFF);
    EXPECT_EQ(Block16(42), 1);
    EXPECT_EQ(Block32(44), 100);
    EXPECT_EQ(Block32(48), 50);
    EXPECT_EQ(Block16(52), 0);
    // The module's coefficients come back and the valid flag follows the white balance.
    EXPECT_EQ(int32_t(o.edit.clickWB.coefficient[3]), 1003);
    EXPECT_EQ(o.edit.colourTemperature, 5500);
    EXPECT_EQ(int32_t(o.edit.clickWB.valid), 1);

    // The click counts once. The second run no longer sends it and passes on the coefficients that
    // the first run brought back.
    ASSERT_EQ(Develop(0, 284, 20), 0);
    EXPECT_EQ(Block16(42), 0);
    EXPECT_EQ(Block16(52), 1);
    EXPECT_EQ(Block16(56), 1);
    EXPECT_EQ(Block32(58), 1000);
    EXPECT_EQ(Block32(92), 5500);
}

TEST_F(FamilyTest, ClickWhiteBalanceIsComputedAtAPointInsideTheImage)
{
    qlDevT_RAWObject& o = Make(1, 0);
    o.edit.whiteBalance = -1;
    // SetValue itself calls the module here, so the sizes that other tests hand to Develop are set
    // directly.
    s_blockSize = 284;
    s_requestSize = 20;
    s_module = [](uint8_t* b) { qlStoreHost32(b + 58, 777); };
    // The point is too near the corner of the 3000 by 2000 image and is pulled back to 20 pixels
    // from the edges: 2980 and 1980. The later point at 100, 100 stays as it is.
    ASSERT_EQ(Adapter().SetValue(&o, 0x7002, (2995 << 16) | 1990), 0);
    EXPECT_EQ(s_call.mode, 7);
    EXPECT_EQ(Block32(44), 2980);
    EXPECT_EQ(Block32(48), 1980);
    // The click point is cleared once its coefficients are computed, so a later develop doesn't
    // repeat the work.
    EXPECT_EQ(o.edit.clickPoint, kParamEnd);
    EXPECT_EQ(int32_t(o.edit.clickWB.valid), 1);
    EXPECT_EQ(int32_t(o.edit.clickWB.coefficient[0]), 777);
    ASSERT_EQ(Adapter().SetValue(&o, 0x7002, (100 << 16) | 100), 0);
    EXPECT_EQ(Block32(44), 100);

    // Choosing a preset such as 3 invalidates the click coefficients and -2 marks them valid,
    // while -1, tried below, leaves a valid flag standing.
    struct Case { int32_t wb; int32_t valid; } cases[] = {{3, 0}, {-2, 1}};
    for (const Case& c : cases) {
        Adapter().SetValue(&o, 0x1001, c.wb);
        EXPECT_EQ(int32_t(o.edit.clickWB.valid), c.valid) << c.wb;
    }
    o.edit.clickWB.valid = 1;
    Adapter().SetValue(&o, 0x1001, -1);
    EXPECT_EQ(int32_t(o.edit.clickWB.valid), 1);
    // Family 1 does not know this item and answers 7.
    EXPECT_EQ(Adapter().SetValue(&o, 0x2015, 1), 7);
}

TEST_F(FamilyTest, FamilyTwoBlockAndItsRecordsRoundTrip)
{
    qlDevT_RAWObject& o = Make(2, 0);
    // The pairs are byte offset and 16 bit value. Record 34 holds the settings as shot; records 39
    // to 42, which hold edited settings, start out empty.
    Record(34, {{4, 2}, {6, 3}, {16, 5}, {18, 6000}, {20, 4}, {22, 0xFFFE}});
    Record(39, {});
    Record(40, {});
    Record(41, {});
    Record(42, {});
    ASSERT_EQ(Adapter().FillAtCapture(&o, &o.atCapture), 0);
    EXPECT_EQ(o.atCapture.colourSpace, 2);  // 0x1011 = 4
    EXPECT_EQ(o.atCapture.v2006, -2);
    EXPECT_EQ(o.thumbnailWidth, 168);
    ASSERT_EQ(Adapter().FillReflected(&o, &o.reflected), 0);
    // With nothing stored in the edit records, the reflected settings must equal those at capture
    // byte for byte.
    EXPECT_EQ(std::memcmp(&o.reflected, &o.atCapture, sizeof o.atCapture), 0);

    o.edit = o.reflected;
    o.edit.clickWB = {1, {300, 400, 400, 500}};
    ASSERT_EQ(Develop(0, 186, 20), 0);
    EXPECT_EQ(Block16(14), 1);
    // The block has room for three of the four coefficients. The two middle ones are equal, so one
    // of them is left out.
    EXPECT_EQ(Block16(24), 300);
    EXPECT_EQ(Block16(26), 400);
    EXPECT_EQ(Block16(28), 500);
    EXPECT_EQ(Block16(48), 512);
    EXPECT_EQ(Block16(174), 4);

    o.reflected.whiteBalance = -1;
    o.reflected.v200A = 1;
    o.reflected.clickWB = {1, {256, 512, 512, 768}};
    o.reflected.toneCurves5013[23] = 0xABCD;
    ASSERT_EQ(Adapter().WriteDevParam(&o, nullptr), 0);
    ASSERT_EQ(s_stored.size(), 4u);
    // A stored record starts with a 16 bit id and a 32 bit length, so its data begins at offset 6.
    // Curve entry 23 is then found at 2 * 23 = 46.
    EXPECT_EQ(qlLoadHost16(s_stored[0].data()), 41);
    EXPECT_EQ(qlLoadHost16(s_stored[0].data() + 6 + 46), 0xABCD);
    EXPECT_EQ(qlLoadHost16(s_stored[1].data() + 6 + 4), 768);
    EXPECT_EQ(qlLoadHost16(s_stored[1].data() + 6 + 24), 512);
    // White balance -1 is written as 0x8000, and the cases below read it back as -1.
    EXPECT_EQ(qlLoadHost16(s_stored[2].data() + 6 + 16), 0x8000);
    EXPECT_EQ(qlLoadHost16(s_stored[2].data() + 6 + 18), 5200);  // the default: the white balance is not 9
    EXPECT_EQ(qlLoadHost16(s_stored[3].data() + 6 + 2), 1);

    // Reading the records back, as a new object of the written file would.
    struct Case { uint16_t stored; int32_t wb; } cases[] = {{0x8000, -1}, {0x00FF, 5}, {0xFFFE, -2}, {3, 3}};
    for (const Case& c : cases) {
        Record(39, {{2, 1}});
        Record(40, {{16, c.stored}, {18, 6000}, {20, 0}, {4, 255}, {6, 1}});
        Record(42, {{0, 256}, {2, 512}, {4, 768}});
        ASSERT_EQ(Adapter().FillReflected(&o, &o.reflected), 0);
        EXPECT_EQ(o.reflected.whiteBalance, c.wb) << c.stored;
        EXPECT_EQ(o.reflected.v1011, 4);   // 0 in record 40 means the camera's
        EXPECT_EQ(o.reflected.v200A, 2);   // 255 means the camera's
        EXPECT_EQ(o.reflected.v2012, 1);
        // The three stored values grow back to four coefficients by repeating the middle one.
        EXPECT_EQ(int32_t(o.reflected.clickWB.coefficient[2]), 512);
        EXPECT_EQ(o.reflected.clickPoint, kParamEnd);
    }

    uint8_t wb[512] = {};
    qlStoreBE32(wb, 0x100);
    qlStoreBE32(wb + 4, 0x200);
    qlStoreBE32(wb + 8, 0x300);
    // This item passes a pointer in the integer argument. The buffer holds big-endian words
    // whatever the host's order is.
    ASSERT_EQ(Adapter().SetValue(&o, 0x7018, intptr_t(wb)), 0);
    uint8_t back[512];
    ASSERT_EQ(Adapter().GetValue(&o, &o.edit, 0x7018, intptr_t(back)), 0);
    EXPECT_EQ(qlLoadBE32(back), 256u);
    EXPECT_EQ(qlLoadBE32(back + 4), 512u);
    EXPECT_EQ(qlLoadBE32(back + 8), 768u);
    EXPECT_EQ(qlLoadBE32(back + 48), 512u);
}

TEST_F(FamilyTest, FamilyTwoOffersRestrictedWhiteBalancesOnlyAsShot)
{
    qlDevT_RAWObject& o = Make(2, 0);
    Record(6, {{0, 6}});
    int32_t v = 0;
    ASSERT_EQ(Adapter().ValueHead(&o, 0x1001, &v), 0);
    std::vector<int32_t> seen{v};
    // The list ends at kParamEnd; the limit of 30 stops the test if the end never comes.
    while (v != kParamEnd && seen.size() < 30) {
        Adapter().ValueNext(&o, 0x1001, &v);
        seen.push_back(v);
    }
    // The last entry, 6, is there because record 6 says the picture was shot with it.
    EXPECT_EQ(seen, (std::vector<int32_t>{-2, -1, 0, 1, 8, 2, 3, 4, 5, 9, 6, kParamEnd}));
    // With plural set, the as-shot exception no longer applies and 6 is refused.
    o.plural = 1;
    uint32_t answer = 0;
    Adapter().IsSupportValue(&o, 0x1001, 6, &answer);
    EXPECT_EQ(answer, 0u);
}

TEST_F(FamilyTest, FamilyThreeSendsItsModuleItsOwnBlock)
{
    qlDevT_RAWObject& o = Make(3, 1);
    ASSERT_EQ(Adapter().FillAtCapture(&o, &o.atCapture), 0);
    EXPECT_EQ(ImageWidth(o), 3072);
    EXPECT_EQ(ImageHeight(o), 2048);
    EXPECT_EQ(o.fullView.view.width, 3072);
    o.edit.v200A = 2;
    o.edit.v2006 = -3;
    ASSERT_EQ(Develop(0, 288, 20), 0);
    EXPECT_EQ(s_call.row, kT31);
    EXPECT_EQ(Block16(12), 3);
    EXPECT_EQ(int16_t(Block16(18)), -3);

    // Variants 1 and 2 go to different modules with blocks of 288 and 290 bytes, and variant 3 has
    // none and answers 7.
    Make(3, 2);
    m_object->edit.colourSpace = 2;
    // Only the low 16 bits of the temperature reach the block, so 0x15200 arrives as 0x5200.
    m_object->edit.colourTemperature = 0x15200;
    ASSERT_EQ(Develop(0, 290, 20), 0);
    EXPECT_EQ(s_call.row, kT32);
    EXPECT_EQ(Block16(16), 1);
    EXPECT_EQ(Block32(98), 0x5200);
    Make(3, 3);
    EXPECT_EQ(Develop(0, 290, 20), 7);

    // A thumbnail of the settings as shot comes from the file, not from the module.
    Make(3, 2);
    s_call = {};
    EXPECT_NE(Develop(1, 290, 20), 0);  // this object has no file to take it from
    EXPECT_EQ(s_call.calls, 0);
    // One changed setting is enough: the picture is no longer as shot, so the same request now
    // goes to the module.
    m_object->edit.v2008 = 1;
    EXPECT_EQ(Develop(1, 290, 20), 0);
    EXPECT_EQ(s_call.mode, 512);
}

TEST_F(FamilyTest, FamilyFourPresetsAndItsDevelopImage)
{
    qlDevT_RAWObject& o = Make(4, 1);
    // Choosing preset 3 also sets the single items that belong to it.
    ASSERT_EQ(Adapter().SetValue(&o, 0x1011, 3), 0);
    EXPECT_EQ(o.edit.v2015, 0);
    EXPECT_EQ(o.edit.v2009, 2);
    EXPECT_EQ(o.edit.colourSpace, 1);
    auto values = [&] {
        std::vector<int32_t> seen;
        int32_t v = 0;
        Adapter().ValueHead(&o, 0x1011, &v);
        for (seen.push_back(v); v != kParamEnd && seen.size() < 20; seen.push_back(v))
            Adapter().ValueNext(&o, 0x1011, &v);
        return seen;
    };
    EXPECT_EQ(values(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, kParamEnd}));
    // Changing one of those items by hand turns the preset to 0, and the value list then offers 0
    // as an extra last entry.
    ASSERT_EQ(Adapter().SetValue(&o, 0x2009, 1), 0);
    EXPECT_EQ(o.edit.v1011, 0);
    EXPECT_EQ(values(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 0, kParamEnd}));

    o.edit.toneCurves5016[1].count = 3;
    o.edit.toneCurves5016[1].points[5] = 200;
    o.edit.whiteBalance = -2;
    // With white balance -2 the block gets the low half of the fallback, 5, while the record
    // written further down keeps -2.
    o.edit.whiteBalanceFallback = 0x10005;
    ASSERT_EQ(Develop(0, kBlockSize), 0);
    EXPECT_EQ(s_call.row, kT41);
    EXPECT_EQ(Block16(0), 0);
    EXPECT_EQ(Block16(2), 1);
    const size_t image = kBlockHead;
    EXPECT_EQ(Block32(image + img::kValuesGiven), 1);
    EXPECT_EQ(Block32(image + img::k1001), 5);
    EXPECT_EQ(Block32(image + img::k2009), 1);
    // A curve takes 100 bytes, a count followed by its points, so curve 1 starts at 100 and its
    // point 5 lies at 4 + 5 * 4.
    EXPECT_EQ(Block32(image + img::kCurves + 100), 3);
    EXPECT_EQ(Block32(image + img::kCurves + 100 + 4 + 20), 200);
    EXPECT_EQ(qlLoadHost16(s_call.request.data()), 2);
    EXPECT_EQ(int32_t(qlLoadHost32(s_call.request.data() + 18)), 4096);

    o.reflected = o.edit;
    o.reflected.v400D = 0x10001;
    o.reflected.v4015 = 1;
    ASSERT_EQ(Adapter().WriteDevParam(&o, nullptr), 0);
    ASSERT_EQ(s_stored.size(), 1u);
    const std::vector<uint8_t>& r = s_stored[0];
    EXPECT_EQ(qlLoadHost16(r.data()), 71);
    EXPECT_EQ(qlLoadHost32(r.data() + 2), 16532u);
    // 0x10001 is cut to its low 16 bits, which leaves 1.
    EXPECT_EQ(Get(r.data() + 6, img::k400D), 1);
    EXPECT_EQ(Get(r.data() + 6, img::kValuesGiven), 0);
    EXPECT_EQ(Get(r.data() + 6, img::k1001), -2);
    EXPECT_EQ(Get(r.data() + 6, img::k4015), 1);

    // Feeds the written data back without its 6 byte head, as the input for reading the settings
    // again.
    StoredRecord71(std::vector<uint8_t>(r.begin() + 6, r.end()));
    qlDevT_ParamSet restored{};
    ASSERT_EQ(Adapter().FillReflected(&o, &restored), 0);
    // These two items were written as 1 but are not restored, unlike the white balance and the
    // curves.
    EXPECT_EQ(restored.v400D, 0);
    EXPECT_EQ(restored.v4015, 0);
    EXPECT_EQ(restored.whiteBalance, -2);
    EXPECT_EQ(restored.toneCurves5016[1].points[5], 200);
    // Item 0x5016 compares the curves alone; item 0 compares the whole set, so the change to v2015
    // makes it answer 0.
    EXPECT_EQ(Adapter().Compare(&o, &restored, &o.reflected, 0x5016), 1);
    restored.v2015 = 2;
    EXPECT_EQ(Adapter().Compare(&o, &restored, &o.reflected, 0), 0);

    Make(4, 2);
    EXPECT_EQ(Develop(0, kBlockSize), 7);
}

TEST_F(FamilyTest, FamilyFourAtCaptureTakesPresetsCurvesAndAdjustments)
{
    qlDevT_RAWObject& o = Make(4, 0);
    Record(34, {{20, 9}, {24, 8}, {2, 5}});
    Record(32, {{18, 1}, {24, 5}});
    // A curve takes 50 bytes here and a set has three, so the fourth set starts 450 bytes into the
    // curves. The counts planted are 2, 0 and 4.
    Record(70, {{8 + 450, 2}, {8 + 450 + 50, 0}, {8 + 450 + 100, 4}});
    ASSERT_EQ(Adapter().FillAtCapture(&o, &o.atCapture), 0);
    EXPECT_EQ(o.atCapture.v1011, 9);
    EXPECT_EQ(o.atCapture.v2009, 0);
    EXPECT_EQ(o.atCapture.colourSpace, 1);
    EXPECT_EQ(o.atCapture.v2005, 9);  // 8 + 5, clamped
    // The fourth curve set has a curve without points: the default curves stand.
    EXPECT_EQ(o.atCapture.toneCurves5016[0].count, 2);
    EXPECT_EQ(o.atCapture.toneCurves5016[0].points[2], 255);
}

TEST_F(FamilyTest, FamiliesFiveAndSixSwitchItemsWithTheColourMode)
{
    for (int family : {5, 6}) {
        qlDevT_RAWObject& o = Make(family, 0);
        // With colour mode 5 the items 2009 and 2015 go out as 0 although the edit still holds 2
        // and -1; the values are masked in the block, not erased.
        o.edit.v1007 = 5;
        o.edit.v2009 = 2;
        o.edit.v2015 = -1;
        ASSERT_EQ(Develop(0, kBlockSize), 0);
        EXPECT_EQ(s_call.row, family == 5 ? kT50 : kT60);
        EXPECT_EQ(Block32(kBlockHead + img::k2009), 0);
        EXPECT_EQ(Block32(kBlockHead + img::k2015), 0);
        EXPECT_EQ(Block32(kBlockHead + img::k1007), 5);
        uint32_t answer = 0;
        // The two answers differ in the lowest bit alone, which is set while the colour mode is
        // on.
        Adapter().IsSupportValue(&o, 0x1019, 1, &answer);
        EXPECT_EQ(answer, 4097u);
        o.edit.v1007 = 0;
        Adapter().IsSupportValue(&o, 0x1019, 1, &answer);
        EXPECT_EQ(answer, 4096u);

        o.reflected = o.edit;
        o.reflected.v400D = 1;
        ASSERT_EQ(Adapter().WriteDevParam(&o, nullptr), 0);
        StoredRecord71(std::vector<uint8_t>(s_stored.back().begin() + 6, s_stored.back().end()));
        qlDevT_ParamSet restored{};
        ASSERT_EQ(Adapter().FillReflected(&o, &restored), 0);
        EXPECT_EQ(restored.v400D, 0);
        // The masked value survives in the record, so it is back after reading.
        EXPECT_EQ(restored.v2009, 2);
    }
}

TEST_F(FamilyTest, ModulesAreRoutedByFamilyAndModel)
{
    // The model id takes part in the routing: this one leads variant 5 to kJ14, and an unknown id
    // leads variant 7 to kJ10.
    qlDevT_RAWObject& o = Make(7, 5, 0x80000254u);
    EXPECT_EQ(Adapter().ReplaceStream(&o, nullptr), 0);
    EXPECT_EQ(s_replacedRow, kJ14);
    Make(7, 7, 0x80000999u);
    ASSERT_EQ(Develop(0, kBlockSize), 0);
    EXPECT_EQ(s_call.row, kJ10);
    // Variant 1 with an unknown model has no module to call, and the develop still reports
    // success.
    Make(7, 1, 0x80000999u);
    s_call = {};
    EXPECT_EQ(Develop(0, kBlockSize), 0);
    EXPECT_EQ(s_call.calls, 0);
    Make(7, 2, 0x80000169u);
    ASSERT_EQ(Develop(0, kBlockSize), 0);
    EXPECT_EQ(s_call.row, kJ10);
    // Without a module object the call is skipped and 0 returned, but the valid flag is still
    // updated from the white balance.
    Make(1, 0).moduleObject = 0;
    s_call = {};
    m_object->edit.whiteBalance = -2;
    EXPECT_EQ(Develop(0, 284, 20), 0);
    EXPECT_EQ(s_call.calls, 0);
    EXPECT_EQ(int32_t(m_object->edit.clickWB.valid), 1);
}

}  // namespace
}  // namespace devlibb::test
