/*
 * Drives the lookset loader with whole camera records built in memory and checks what lands in the
 * manager's slots. Load hands a record to CreateLooksetManager, and ExpectStyle reads the result
 * back and compares it with the values ThreeStyles planted. Later tests go the other way and build
 * a camera parameter record out of a filled manager, down to the exact bytes. The created manager
 * sits in m_manager, so a test that loads more than once has to free or set aside the earlier one
 * first.
 */
#include <cstring>
#include <vector>

#include "CCodecMng.h"
#include "LooksetByteOrder.h"
#include "LooksetTestSupport.h"

namespace devlibb::test {
namespace {

using qltest::Bytes;
using qltest::Endian;
using qltest::Vk2Style;

// Gives each style values derived from its index, so a style stored in the wrong slot shows up as
// a wrong number. Style 1, for example, gets the ids 66 and 131, the texts "style 1" and "area 1",
// and the first words 0x2000, 0x4000 and 0x60000.
std::vector<Vk2Style> ThreeStyles()
{
    std::vector<Vk2Style> styles(3);
    for (int j = 0; j < 3; ++j) {
        styles[size_t(j)].userSetSelectedId = uint16_t(65 + j);
        styles[size_t(j)].pcSetSelectedId = uint16_t(130 + j);
        styles[size_t(j)].caption = "style " + std::to_string(j);
        styles[size_t(j)].appAreaText = "area " + std::to_string(j);
        styles[size_t(j)].gammaFirst = 0x1000u * uint32_t(j + 1);
        styles[size_t(j)].lutFirst = 0x2000u * uint32_t(j + 1);
        styles[size_t(j)].luckyFirst = 0x30000u * uint32_t(j + 1);
    }
    return styles;
}

// Owns the record bytes and the manager made from them; TearDown frees whichever manager is still
// in m_manager at the end.
class CameraRecordsTest : public LogFolder {
protected:
    // Moves the record into the fixture before the call, so its bytes stay alive as long as the
    // manager does. A second call overwrites m_manager without freeing it.
    uint32_t Load(uint32_t kind, Bytes record)
    {
        m_record = std::move(record);
        return CreateLooksetManager(kind, m_record.size(), m_record.data(), &m_manager);
    }
    void TearDown() override
    {
        if (m_manager != nullptr)
            FreeLooksetManager(m_manager);
        LogFolder::TearDown();
    }
    // Checks one style in two halves, because a load can stop between them: gamma, LUT and Lucky
    // table first, then area text, caption and PCset id. A false flag demands that the half is
    // absent. Style j is read under sub id 33 + j; luckySub replaces that id for the Lucky table
    // alone when the table was stored elsewhere.
    void ExpectStyle(int j, bool gammaLutLucky, bool areaCaptionPcset, int luckySub = 0)
    {
        uint8_t buffer[kLuckyTableSize];
        uint32_t length = 0;
        int sub = 33 + j;
        EXPECT_EQ(m_manager->GetRdkData(sub, false, &length, buffer) == lk::kOk, gammaLutLucky) << j;
        if (gammaLutLucky) {
            EXPECT_EQ(qlLoadHost32(buffer), 0x1000u * uint32_t(j + 1));
            // The LUT follows the 300 bytes of gamma, and its second word must be the first plus
            // one, which shows that the table was converted word by word.
            EXPECT_EQ(qlLoadHost32(buffer + 300 + 4), 0x2000u * uint32_t(j + 1) + 1);
            ASSERT_EQ(m_manager->GetLuckyTbl(luckySub != 0 ? luckySub : sub, false, &length, buffer), lk::kOk);
            // Offset 2920 is 4 + 4 * 729, so this is word 729 of the table, where its separately
            // scrambled second half begins.
            EXPECT_EQ(qlLoadHost32(buffer + 2920), 0x30000u * uint32_t(j + 1) + 729);
        }
        EXPECT_EQ(m_manager->Slot(slot::kAppArea + j) != nullptr, areaCaptionPcset) << j;
        EXPECT_EQ(m_manager->Slot(slot::kAppAreaCaption + j) != nullptr, areaCaptionPcset) << j;
        EXPECT_EQ(m_manager->Slot(slot::kPCsetSelectedId + j) != nullptr, areaCaptionPcset) << j;
        if (areaCaptionPcset) {
            char text[64] = {};
            ASSERT_EQ(m_manager->GetAppAreaCaption(sub, &length, text), lk::kOk);
            EXPECT_EQ(std::string(text), "style " + std::to_string(j));
            ASSERT_EQ(m_manager->GetAppArea(sub, kAppAreaTextFunction, &length, text), lk::kOk);
            EXPECT_EQ(std::string(text), "area " + std::to_string(j));
            uint16_t id = 0;
            ASSERT_EQ(m_manager->GetPCsetSelectedID(sub, &length, &id), lk::kOk);
            EXPECT_EQ(id, 130 + j);
        }
    }
    Bytes m_record;
    CCodecMng* m_manager = nullptr;
};

TEST_F(CameraRecordsTest, AVk2RecordLoadsInEitherByteOrder)
{
    for (auto [order, mark] : {std::pair{Endian::Little, load::kLittleEndian}, std::pair{Endian::Big, load::kBigEndian}}) {
        // The second pass would otherwise overwrite the first manager; TearDown frees only the
        // last one.
        if (m_manager != nullptr)
            FreeLooksetManager(m_manager);
        m_manager = nullptr;
        ASSERT_EQ(Load(load::Kind(load::kVk2Record, mark), qltest::vk2LooksetRecord(order, ThreeStyles(), LibraryScrambler())),
                  lk::kOk);
        for (int j = 0; j < 3; ++j) {
            ExpectStyle(j, true, true);
            EXPECT_EQ(qlLoadHost16(m_manager->Slot(slot::kUsersetSelectedId + j)->data.data()), 65 + j);
        }
        uint8_t table[kLuckyTableSize];
        uint32_t length = 0;
        // The record also carries five tables of its own, read under the sub ids 129 to 133. Word
        // 1457 is the last, at offset 5832; for k = 2 it holds 0x1000 + 0x20000 + 1457.
        for (int k = 0; k < 5; ++k) {
            ASSERT_EQ(m_manager->GetLuckyTbl(129 + k, false, &length, table), lk::kOk);
            EXPECT_EQ(qlLoadHost16(table), k + 1);
            EXPECT_EQ(qlLoadHost32(table + 4 + 4 * 1457), 0x1000u + 0x10000u * uint32_t(k) + 1457);
        }
    }
}

TEST_F(CameraRecordsTest, LayoutChecksOfTheVk2Record)
{
    Bytes record = qltest::vk2LooksetRecord(Endian::Little, ThreeStyles(), LibraryScrambler());
    Bytes wrongSize = record;
    // Changes the low byte of the record's first field to 0x87, while the buffer keeps its real
    // length.
    wrongSize[0] = uint8_t(49287 & 0xFF);
    EXPECT_EQ(Load(load::Kind(load::kVk2Record, load::kLittleEndian), wrongSize), lk::kTooLarge);
    // A refused load still hands back a manager, with its slots empty, and the caller has to free
    // it.
    for (int s = 0; s < CCodecMng::kSlotCount; ++s)
        EXPECT_EQ(m_manager->Slot(s), nullptr);
    FreeLooksetManager(m_manager);

    Bytes wrongVersion = record;
    wrongVersion[4] = 1;
    EXPECT_EQ(Load(load::Kind(load::kVk2Record, load::kLittleEndian), wrongVersion), lk::kVersion);
    FreeLooksetManager(m_manager);

    Bytes wrongStyleSize = record;
    // Offset 6716 lies one style length of 6672 past the 44 bytes in front of the styles, so the
    // first style stays intact and the damage is met at the second.
    wrongStyleSize[44 + 6672] = 0;
    EXPECT_EQ(Load(load::Kind(load::kVk2Record, load::kLittleEndian), wrongStyleSize), lk::kBadLayout);
    FreeLooksetManager(m_manager);

    // The mark is neither of the two byte orders, so even a good record is refused.
    EXPECT_EQ(Load(load::Kind(load::kVk2Record, 0x1234), record), lk::kBadFunction);
    FreeLooksetManager(m_manager);
    // A record cut short by one byte gets the same code as one whose size field is wrong. This
    // last manager is left to TearDown.
    EXPECT_EQ(Load(load::Kind(load::kVk2Record, load::kLittleEndian), Bytes(record.begin(), record.end() - 1)),
              lk::kTooLarge);
}

TEST_F(CameraRecordsTest, AStyleThatFailsEndsTheStylesButNotTheLoad)
{
    std::vector<Vk2Style> styles = ThreeStyles();
    // The text is longer than the 64 bytes an area text may have. Style 1 fails after its tables
    // are stored, so it keeps gamma, LUT and Lucky table but has no text, caption or PCset id, and
    // style 2 is not reached.
    styles[1].appAreaText = std::string(70, 'x');
    ASSERT_EQ(Load(load::Kind(load::kVk2Record, load::kLittleEndian),
                   qltest::vk2LooksetRecord(Endian::Little, styles, LibraryScrambler())),
              lk::kOk);
    ExpectStyle(0, true, true);
    ExpectStyle(1, true, false);
    ExpectStyle(2, false, false);
    // The record's own five tables are loaded even though the styles ended early.
    for (int k = 0; k < 5; ++k)
        EXPECT_NE(m_manager->Slot(slot::kLuckyTable + k), nullptr);
    EXPECT_TRUE(LogHas("CCodecMng::Vk2MemLoadAndSet(): AppArea[1]設定失敗。"));
}

TEST_F(CameraRecordsTest, CameraParameterRecordsLoadAndAreBuiltBack)
{
    Vk2Style style = ThreeStyles()[0];
    Bytes little = qltest::params4CameraRecord(Endian::Little, style, 0x500, LibraryScrambler());
    Bytes big = qltest::params4CameraRecord(Endian::Big, style, 0x500, LibraryScrambler());
    ASSERT_EQ(Load(load::Kind(load::kParams4Camera, load::kBigEndian), big), lk::kOk);
    // Takes the first manager out of the fixture so that both can be compared; from here the test
    // itself has to free it.
    CCodecMng* fromBig = m_manager;
    m_manager = nullptr;
    ASSERT_EQ(Load(load::Kind(load::kParams4Camera, load::kLittleEndian), little), lk::kOk);
    ExpectStyle(0, true, true, 129);  // the record's one Lucky table goes to slot 0
    // Slots hold host order, so the same content loaded from either byte order must give identical
    // bytes.
    for (int s : {slot::kAngelReg, slot::kRdkGamma, slot::kRdkLut, slot::kLuckyTable, slot::kAppArea})
        EXPECT_EQ(fromBig->Slot(s)->data, m_manager->Slot(s)->data) << s;
    EXPECT_EQ(qlLoadHost16(m_manager->Slot(slot::kAngelReg)->data.data() + 2), 0x501);
    FreeLooksetManager(fromBig);

    uint32_t model = 0x80000232u;
    // The model id is not part of the loaded record, yet building needs it: it selects the layout.
    // This id gives 8124 bytes, the one set further down 8128.
    ASSERT_EQ(m_manager->SetModelId(4, &model, false), lk::kOk);
    std::vector<uint8_t> built(kParams4CameraMaxSize);
    uint32_t length = 0;
    ASSERT_EQ(GetLooksetData(m_manager, dataKind::Id(dataKind::kParams4CameraCamera, 0), false, &length, built.data()),
              lk::kOk);
    ASSERT_EQ(length, 8124u);
    // Layout B in the camera's order is the record the camera wrote, byte for byte.
    EXPECT_EQ(Bytes(built.begin(), built.begin() + 8124), big);
    // The dump begins with the record's size in the camera's order: 0x1fbc is 8124.
    EXPECT_TRUE(LogHas("カメラ送信情報\n  0000 : 1fbc"));
    EXPECT_TRUE(std::filesystem::exists(m_root + "/panoquilt/Params4Camera"));

    model = 0x80000254u;
    ASSERT_EQ(m_manager->SetModelId(4, &model, false), lk::kOk);
    ASSERT_EQ(GetLooksetData(m_manager, dataKind::Id(dataKind::kParams4CameraHost, 0), false, &length, built.data()),
              lk::kOk);
    EXPECT_EQ(length, 8128u);
    EXPECT_EQ(qlLoadHost16(built.data()), 8128);
    // The container starts at offset 40 and is 252 bytes long, which puts the next block at 292.
    // Its first sub-block has an 8 byte header, so the text starts at 48.
    EXPECT_EQ(qlLoadHost16(built.data() + 36), 40);
    EXPECT_EQ(qlLoadHost16(built.data() + 38), 252);
    EXPECT_EQ(qlLoadHost16(built.data() + 40), 0x2001);
    // Seven bytes take in the terminating zero after the six characters.
    EXPECT_EQ(std::memcmp(built.data() + 48, "area 0", 7), 0);
    EXPECT_EQ(qlLoadHost16(built.data() + 292 + 2), 0x501);  // the Angel register block follows the container
}

// Blocks are checked in a fixed order, model id first and caption next. Both gaps return the same
// code, so the log line is what tells them apart.
TEST_F(CameraRecordsTest, BuildingARecordNeedsEveryBlock)
{
    CCodecMng manager(load::Kind(load::kQleFile, 0));
    std::vector<uint8_t> out(kParams4CameraMaxSize);
    uint32_t length = 0;
    EXPECT_EQ(manager.GetParams4CameraEndianChg(&length, out.data(), true), lk::kNotRegistered);
    EXPECT_TRUE(LogHas("CCodecMng::GetParams4CameraEndianChg(): 機種情報なし。"));
    uint32_t model = 1;
    manager.SetModelId(4, &model, false);
    EXPECT_EQ(manager.GetParams4CameraEndianChg(&length, out.data(), true), lk::kNotRegistered);
    EXPECT_TRUE(LogHas("CCodecMng::GetParams4CameraEndianChg(): Caption情報なし。"));
}

}  // namespace
}  // namespace devlibb::test
