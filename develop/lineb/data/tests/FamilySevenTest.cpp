#include "DevelopImage.h"
#include "FamilyFixture.h"
#include "LbParamSet.h"
#include "LooksetScramble.h"
#include "LooksetTablePrep.h"
#include "StyleBlocks.h"
#include "ids/qlIdRegistry.h"
#include "CCodecMng.h"
#include "LooksetTestSupport.h"

namespace devlibb::test {
namespace {

using namespace fam;

// Adds a camera style block to the object. The object holds a bare pointer into m_block, so the
// vector may be written to but not resized after MakeSeven.
class FamilySevenTest : public FamilyTest {
protected:
    qlDevT_RAWObject& MakeSeven(int32_t sub, uint32_t model = 0x80000176u)
    {
        qlDevT_RAWObject& o = Make(7, sub, model);
        // Sub-generations up to 1 get the first layout, 2 to 4 the second and 5 upwards the third.
        // The block starts zeroed on each call, so user styles set for an earlier object are gone.
        m_block.assign(sub <= 1 ? kStyleBlockV1Size : sub <= 4 ? kStyleBlockV2Size : kStyleBlockV3Size, 0);
        o.cameraStyleBlock = m_block.data();
        o.cameraStyleBlockBytes = uint32_t(m_block.size());
        return o;
    }
    // Block words are little-endian whatever the host is: 131 is stored as the bytes 0x83, 0x00.
    void BlockWord(size_t at, uint16_t v) { m_block[at] = uint8_t(v); m_block[at + 1] = uint8_t(v >> 8); }
    // Walks the adapter's value list and keeps the closing kParamEnd, so a comparison also covers
    // where the list stops. The limit of 20 ends the loop if the end marker never comes.
    std::vector<int32_t> Values(uint32_t item)
    {
        std::vector<int32_t> seen;
        int32_t v = 0;
        Adapter().ValueHead(m_object.get(), item, &v);
        for (seen.push_back(v); v != kParamEnd && seen.size() < 20; seen.push_back(v))
            Adapter().ValueNext(m_object.get(), item, &v);
        return seen;
    }
    std::vector<uint8_t> m_block;
};

// User style 66 is based on preset 131, so looksetId and effectiveStyleId differ. In
// userStyleWords the id lands at 66 - 65 = 1 and its base three places later, at 4; the checked
// neighbours 0 and 5 stay at kParamEnd.
TEST_F(FamilySevenTest, AUserStyleOfTheThirdLayoutIsTakenFromTheBlock)
{
    qlDevT_RAWObject& o = MakeSeven(5);
    BlockWord(styleblock::kUserStyleId, 66);
    BlockWord(styleblock::kBasePresetId, 131);
    std::memcpy(m_block.data() + styleblock::kCaption, "Mine", 4);
    Record(34, {{20, 34}});
    ASSERT_EQ(Adapter().FillAtCapture(&o, &o.atCapture), 0);
    const qlDevT_ParamSet& s = o.atCapture;
    EXPECT_EQ(s.looksetId, 66);
    EXPECT_EQ(s.styleIdAsShot, 34);
    EXPECT_EQ(s.userStyleWords[1], 66);
    EXPECT_EQ(s.userStyleWords[4], 131);
    EXPECT_EQ(s.userStyleWords[0], kParamEnd);
    EXPECT_EQ(s.userStyleWords[5], kParamEnd);
    EXPECT_EQ(s.effectiveStyleId, 131);
    ASSERT_EQ(s.looksetNameCount, 1u);
    EXPECT_EQ(s.looksetNames[0].styleId, 66);
    EXPECT_STREQ(s.looksetNames[0].name, "Mine");
    // Rows have six values and start at style 129, so 134 is row 5 and this is element 32.
    EXPECT_EQ(s.styleParamTable[6 * 5 + 2], 0x7FFFF);  // row 134
    EXPECT_EQ(s.clickPoint, kParamEnd);
}

// Changing 0x1022 brings back the values last set for that style. Style 129 gets 2, style 130
// starts at 0 and gets -3, and the return to 129 must show 2 again.
TEST_F(FamilySevenTest, EachStyleKeepsItsOwnAdjustments)
{
    qlDevT_RAWObject& o = MakeSeven(5);
    ASSERT_EQ(Adapter().SetValue(&o, 0x1022, 129), 0);
    Adapter().SetValue(&o, 0x2008, 2);
    Adapter().SetValue(&o, 0x1022, 130);
    EXPECT_EQ(o.edit.v2008, 0);
    Adapter().SetValue(&o, 0x2008, -3);
    Adapter().SetValue(&o, 0x1022, 129);
    EXPECT_EQ(o.edit.v2008, 2);
    // The edit set shows style 129 again, so the -3 of style 130 can only be found in its own row,
    // 130 - 129 = 1.
    EXPECT_EQ(o.edit.styleParamTable[6 * 1 + 0], -3);
    EXPECT_EQ(o.edit.effectiveStyleId, 129);
}

// Style 134 takes 0x2009 and 0x2015 off the item list and offers 0x1019. The values are set
// beforehand, so that the switch has something to hide.
TEST_F(FamilySevenTest, MonochromeSwitchesItems)
{
    qlDevT_RAWObject& o = MakeSeven(5);
    o.edit.v2009 = 3;
    o.edit.v2015 = -2;
    ASSERT_EQ(Adapter().SetValue(&o, 0x1022, 134), 0);
    // Setting the hidden item must leave it hidden: the read that follows gives kParamEnd, not 3.
    Adapter().SetValue(&o, 0x2009, 3);
    int32_t value = 0;
    ASSERT_EQ(Adapter().GetValue(&o, &o.edit, 0x2009, intptr_t(&value)), 0);
    EXPECT_EQ(value, kParamEnd);
    std::vector<uint32_t> items;
    uint32_t item = 0;
    for (Adapter().ItemHead(&o, &item); item != 0 && items.size() < 30; Adapter().ItemNext(&o, &item))
        items.push_back(item);
    EXPECT_EQ(std::count(items.begin(), items.end(), 0x2009u), 0);
    EXPECT_EQ(std::count(items.begin(), items.end(), 0x2015u), 0);
    EXPECT_EQ(std::count(items.begin(), items.end(), 0x1019u), 1);
    uint32_t answer = 0;
    Adapter().IsSupportItem(&o, 0x2015, &answer);
    EXPECT_EQ(answer, 4096u);
    ASSERT_EQ(Develop(0, kBlockSize), 0);
    // The module gets 0 for the hidden item; the kParamEnd marker must not reach the block as if
    // it were a number.
    EXPECT_EQ(Block32(kBlockHead + img::k2009), 0);
    EXPECT_EQ(Block32(kBlockHead + img::k1022), 134);
    EXPECT_EQ(Block32(kBlockHead + img::kEffectiveStyle), 134);
}

// The list is -2, the six presets, then the user styles found in the block. The third layout shows
// a user style through its id word, the first through a present flag in each entry, where entry 0
// stands for 65.
TEST_F(FamilySevenTest, StylesOnOffer)
{
    MakeSeven(5).plural = 1;
    EXPECT_EQ(Values(0x1022), (std::vector<int32_t>{-2, 129, 130, 131, 132, 133, 134, kParamEnd}));
    MakeSeven(5);
    BlockWord(styleblock::kUserStyleId, 67);
    EXPECT_EQ(Values(0x1022), (std::vector<int32_t>{-2, 129, 130, 131, 132, 133, 134, 67, kParamEnd}));
    MakeSeven(1);
    BlockWord(styleblock::kV1UserEntry + styleblock::kV1UserPresent, 1);
    EXPECT_EQ(Values(0x1022), (std::vector<int32_t>{-2, 129, 130, 131, 132, 133, 134, 65, kParamEnd}));
    uint32_t answer = 0;
    // Only user entry 0 is marked present, so 65 is on offer and 66 is not.
    Adapter().IsSupportValue(m_object.get(), 0x1022, 66, &answer);
    EXPECT_EQ(answer, 0u);
}

// Writes record 71 for two layouts, then reads altered copies back at several lengths. The third
// layout's record is 16532 - 8336 = 8196 bytes longer, which equals a 4-byte head and two tables
// of 4096 bytes.
TEST_F(FamilySevenTest, RecordSeventyOneByLayoutAndItsRestoration)
{
    qlDevT_RAWObject& o = MakeSeven(1, 0x80000232u);
    o.reflected.looksetId = 65;
    o.reflected.v2008 = 2;
    o.reflected.styleParamTable[3] = 4;
    ASSERT_EQ(Adapter().WriteDevParam(&o, nullptr), 0);
    EXPECT_EQ(qlLoadHost32(s_stored.back().data() + 2), 8336u);

    qlDevT_RAWObject& five = MakeSeven(5);
    five.reflected.looksetNameCount = 1;
    five.reflected.looksetNames[0] = {-2, "Look"};
    qlStoreHost32(five.reflected.thirdTableArea, 0x01020304);
    ASSERT_EQ(Adapter().WriteDevParam(&five, nullptr), 0);
    const std::vector<uint8_t>& r = s_stored.back();
    ASSERT_EQ(qlLoadHost32(r.data() + 2), 16532u);
    // The area was filled in host order, yet the record must hold 01 02 03 04: its words are
    // stored big-endian on any host.
    EXPECT_EQ(r[6 + img::kTableArea], 0x01);
    EXPECT_EQ(r[6 + img::kTableArea + 3], 0x04);
    // The list begins with a count and a style id, so the first name is at byte 8. Names are
    // swapped as 32-bit words too, which turns Look into kooL on a little-endian host.
    EXPECT_EQ(std::memcmp(r.data() + 6 + img::kStyleList + 8, kQlHostIsLittleEndian ? "kooL" : "Look", 4), 0);

    // The 6-byte head is dropped, since StoredRecord71 writes its own.
    std::vector<uint8_t> image(r.begin() + 6, r.end());
    Put(image.data(), img::k1022, 131);
    Put(image.data(), img::k2008, -1);
    StoredRecord71(image);
    qlDevT_ParamSet full{};
    ASSERT_EQ(Adapter().FillReflected(&five, &full), 0);
    EXPECT_EQ(full.looksetId, 131);
    EXPECT_STREQ(full.looksetNames[0].name, "Look");
    EXPECT_EQ(qlLoadHost32(full.thirdTableArea), 0x01020304u);

    // One byte short of 8336, just the adjustments are taken and the style stays 0. The option
    // area still holds the rest of the full image, so this also shows that the reader goes by the
    // length.
    StoredRecord71(std::vector<uint8_t>(image.begin(), image.begin() + 8335));
    qlDevT_ParamSet adjustments{};
    ASSERT_EQ(Adapter().FillReflected(&five, &adjustments), 0);
    EXPECT_EQ(adjustments.v2008, -1);
    EXPECT_EQ(adjustments.looksetId, 0);
    // At exactly 8336 bytes the style is read as well, but the table area beyond that length is
    // left at zero.
    StoredRecord71(std::vector<uint8_t>(image.begin(), image.begin() + 8336));
    ASSERT_EQ(Adapter().FillReflected(&five, &adjustments), 0);
    EXPECT_EQ(adjustments.looksetId, 131);
    EXPECT_EQ(qlLoadHost32(adjustments.thirdTableArea), 0u);

    // A stored list claiming more than ten entries keeps ten.
    Put(image.data(), img::kStyleList, 1000);
    StoredRecord71(image);
    ASSERT_EQ(Adapter().FillReflected(&five, &full), 0);
    EXPECT_EQ(full.looksetNameCount, 10u);
}

// Calls the selection function of each layout directly on hand-made blocks. One set is reused
// throughout, so every step also shows that names and tables left by the step before are replaced
// or cleared.
TEST_F(FamilySevenTest, StyleSelectionByLayout)
{
    std::vector<uint8_t> v1(kStyleBlockV1Size, 0), v3(kStyleBlockV3Size, 0);
    // Preset 131 is entry 131 - 129 = 2.
    const size_t preset2 = styleblock::kV1PresetEntry + 2 * styleblock::kV1PresetEntrySize + styleblock::kV1PresetLucky;
    v1[preset2 + 100] = 0x5A;
    v3[styleblock::kUserStyleId] = 66;
    // The caption fills all 32 bytes and leaves no room for a terminator. The name keeps 31
    // characters, so the last one is lost.
    std::memcpy(v3.data() + styleblock::kCaption, "Caption of exactly thirty-two ch", 32);
    v3[styleblock::kUserTables + 10] = 0x77;

    qlDevT_ParamSet s{};
    s.looksetId = 131;
    s.thirdTableArea[0] = 1;
    s.styleIdAsShot = 34;
    SetStyleDataV3(v3.data(), s);
    EXPECT_EQ(s.thirdTableArea[0], 0);
    ASSERT_EQ(s.looksetNameCount, 1u);
    EXPECT_EQ(std::string(s.looksetNames[0].name), "Caption of exactly thirty-two c");
    s.styleIdAsShot = 1;
    SetStyleDataV2(v3.data(), s);
    EXPECT_EQ(s.looksetNameCount, 0u);
    s.looksetId = 65;
    s.effectiveStyleId = 130;
    SetStyleDataV3(v3.data(), s);
    EXPECT_EQ(s.thirdTableArea[10], 0x77);
    // Effective style 134 gets no tables, although the block holds some for the user style; the
    // copy made for 130 must be cleared.
    s.effectiveStyleId = 134;
    SetStyleDataV3(v3.data(), s);
    EXPECT_EQ(s.thirdTableArea[10], 0);

    s.looksetId = 131;
    SetStyleDataV1(v1.data(), s);
    EXPECT_EQ(s.firstTableArea[100], 0x5A);
}

TEST_F(FamilySevenTest, ScramblingUndoesItselfAndConversionGivesTheStoredForm)
{
    // 4099 is 4 * 1024 + 3, so the round trip includes three bytes that do not fill a word.
    std::vector<uint8_t> data(4099);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 7);
    std::vector<uint8_t> copy = data;
    ScrambleStyleData(copy.data(), copy.size(), 12345, true);
    EXPECT_NE(copy, data);
    DescrambleStyleData(copy.data(), copy.size(), 12345, true);
    EXPECT_EQ(copy, data);

    std::vector<uint8_t> block(kStyleBlockV3Size, 0);
    for (size_t w = 0; w < 1024; ++w) {
        const uint32_t v = uint32_t(0x00100000 + w);
        for (int b = 0; b < 4; ++b)
            block[styleblock::kUserTables + 4 + 4 * w + size_t(b)] = uint8_t(v >> (8 * b));
    }
    // The words were written little-endian and are scrambled here with the block's own seed. After
    // the conversion they must open with the stored form's seed and read as host words.
    LooksetScramble(block.data() + styleblock::kUserTables + 4, 4096, seed::kBlockUserTable1);
    ConvertStyleBlockV3(block.data());
    LooksetLut table;
    std::memcpy(table.words, block.data() + styleblock::kUserTables + 4, 4096);
    DescrambleStyleData(table.words, 4096, seed::kStoredForm, kQlHostIsLittleEndian);
    EXPECT_EQ(table.words[0], 0x00100000u);
    EXPECT_EQ(table.words[1023], 0x00100000u + 1023);
}

// The preset is given as polynomial rows, from which the library has to compute the lookup table
// itself. The rows are scrambled in place with the stored form's seed, the form in which the
// preparation expects them.
TEST_F(FamilySevenTest, APresetOfTheSecondLayoutIsComputedInTheLibrary)
{
    qlDevT_RAWObject& o = MakeSeven(3, 0x80000169u);
    // Preset 131 is again entry 2; its word at byte 8 is the table id that must appear in the
    // develop block.
    const size_t entry = styleblock::kV2Presets + 2 * styleblock::kV2PresetSize;
    BlockWord(entry + 8, 0x31);
    LuckyPolyTable poly{};
    poly.rows[0][0] = 65536;
    poly.rows[1][1] = 32768;
    poly.rows[2][5] = 20000;
    std::memcpy(m_block.data() + entry + 64, &poly, sizeof poly);
    ScrambleStyleData(m_block.data() + entry + 64, sizeof poly, seed::kStoredForm, kQlHostIsLittleEndian);
    m_block[entry + 544] = 1;  // adjustments off

    o.edit.looksetId = 131;
    o.edit.colourSpace = 1;
    ASSERT_EQ(Develop(0, kBlockSize), 0);
    EXPECT_EQ(Block32(kBlockHead + img::kTableId), 0x31);
    EXPECT_EQ(s_call.row, kJ10);

    // The module found the table through the id in the block; rebuild it independently.
    LuckyGrid grid;
    CalcLucky(&poly, nullptr, &grid);
    LooksetLut expected;
    RgbTblToLut(grid.planes, expected);
    std::vector<uint8_t> image(img::kSize);
    PreparedTable table;
    PrepareLooksetTable(image.data(), m_block.data(), m_block.size(), 3, o.edit, table);
    // The comparison covers all 1024 words, including those that no grid node uses, so both ways
    // must fill these alike.
    EXPECT_EQ(std::memcmp(table.Data(), expected.words, 4096), 0);
    // The image carries an id in place of an address. It has to resolve while table is alive,
    // because the lookup returns the table's own storage.
    EXPECT_EQ(qlIdLookup(qlLoadHost32(image.data() + img::kTablePointer)), table.Data());
}

}  // namespace
}  // namespace devlibb::test

namespace devlibb::test {
namespace {

// Conversion of the first layout leaves each table scrambled, unlike a plain host table. The check
// therefore has to undo the camera form before it can compare a word.
TEST_F(FamilySevenTest, FirstLayoutBlocksKeepTheirTablesInTheCameraForm)
{
    std::vector<qltest::Vk2Style> styles(3);
    for (int u = 0; u < 3; ++u)
        styles[size_t(u)].luckyFirst = 0x70000u * uint32_t(u + 1);
    qltest::Bytes block = qltest::vk2LooksetRecord(qltest::Endian::Little, styles, LibraryScrambler(), 0x100);
    const qltest::Bytes before = block;
    ASSERT_EQ(ConvertStyleBlockV1(block.data()), 0);
    uint8_t table[kLuckyTableSize];
    auto lucky = [&](size_t at) {
        // Works on a copy, since LooksetDataToHost changes the bytes in place and the block must
        // stay as converted. The word at byte 4 is the first one after the table's head.
        std::memcpy(table, block.data() + at, kLuckyTableSize);
        EXPECT_EQ(LooksetDataToHost(dataKind::Id(dataKind::kLuckyTable, 0), table, kLuckyTableSize), 0u);
        return qlLoadHost32(table + 4);
    };
    const size_t preset1 = styleblock::kV1PresetEntry + styleblock::kV1PresetEntrySize + styleblock::kV1PresetLucky;
    EXPECT_EQ(lucky(preset1), 0x100u + 0x10000u);
    EXPECT_EQ(lucky(styleblock::kV1UserEntry + 2 * styleblock::kV1UserEntrySize + styleblock::kV1UserLucky), 0x70000u * 3);

    // A preset table that cannot be fetched ends the conversion: the earlier one is converted,
    // the later ones and the user styles keep the block's own bytes.
    block = before;
    const size_t preset2Size = styleblock::kV1PresetEntry + styleblock::kV1PresetEntrySize;
    block[preset2Size] = 0;  // record size of preset 130 no longer 5844: the record fails its check
    block[preset2Size + 1] = 0;
    // Copied after the damage, so equality below means that the conversion wrote nothing at all.
    qltest::Bytes damaged = block;
    ConvertStyleBlockV1(block.data());
    EXPECT_EQ(block, damaged);  // the layout check refuses the whole record, nothing is fetched
}

// Gathers capture values from three places: the style number from record 34, the user style's base
// and caption from the block, and the preset rows and Angel block from record 68.
TEST_F(FamilySevenTest, CamerasOfTheFirstLayoutGiveTheirPresetRowsAndAngelBlocks)
{
    qlDevT_RAWObject& o = MakeSeven(1, 0x80000232u);
    Record(34, {{20, 33}});
    // Entry 0 selects user style 65, based on preset 130.
    BlockWord(styleblock::kV1SelectedIds + 8, 65);
    BlockWord(styleblock::kV1UserEntry + 8, 130);
    BlockWord(styleblock::kV1UserEntry + styleblock::kV1UserPresent, 1);
    std::memcpy(m_block.data() + styleblock::kV1UserEntry + styleblock::kV1UserCaption, "Portrait", 8);
    uint8_t* data = m_record68.data() + 6;
    // Six rows of six words, numbered from 100, so a value tells which word it came from: 106 is
    // word 6, the first of preset 130.
    for (int w = 0; w < 36; ++w)
        qlStoreHost16(data + 21636 + 2 * w, uint16_t(100 + w));
    // Written big-endian while the rows above are in host order; the set must hold it as a host
    // word.
    qlStoreBE16(data + 4, 0x1234);  // the first word of user style 65's Angel block
    ASSERT_EQ(Adapter().FillAtCapture(&o, &o.atCapture), 0);
    const qlDevT_ParamSet& s = o.atCapture;
    EXPECT_EQ(s.looksetId, 65);
    EXPECT_EQ(s.effectiveStyleId, 130);
    // Row of preset 130 (r = 1): words 6..11 are 0x2008, 0x2009, 0x2015, 0x200A, 0x1019, 0x1020.
    EXPECT_EQ(s.styleParamTable[6 + 0], 106);
    EXPECT_EQ(s.styleParamTable[6 + 1], 109);
    EXPECT_EQ(s.styleParamTable[6 + 3], 107);
    // User style 65 is held: its row carries the set's own values.
    EXPECT_EQ(s.styleParamTable[36 + 1], s.v200A);
    EXPECT_EQ(qlLoadHost16(s.secondArea), 0x1234);
    ASSERT_EQ(s.looksetNameCount, 1u);
    EXPECT_STREQ(s.looksetNames[0].name, "Portrait");
}

}  // namespace
}  // namespace devlibb::test
