/*
 * Exercises a lookset manager through its setters and getters, without loading a record, and the
 * conversions between host and camera form. Setters address a slot by index while getters take a
 * sub id, so many tests store under one number and read under another. The boolean passed to a
 * setter asks for a byte swap on the way in. Return codes are checked together with the log text,
 * since several refusals share a code.
 */
#include <cstring>
#include <vector>

#include "CCodecMng.h"
#include "LooksetByteOrder.h"
#include "LooksetTestSupport.h"

namespace devlibb::test {
namespace {

using qltest::Endian;

// Gives each test its own empty manager, so a slot is filled only by what the test stores.
class CodecMngTest : public LogFolder {
protected:
    CCodecMng manager{load::Kind(load::kQleFile, 0)};
};

// Builds a table as the host would hold it: the halfwords 1 and 2, then words counting up from
// first.
std::vector<uint8_t> HostLucky(uint32_t first)
{
    return qltest::luckyTable(kQlHostIsLittleEndian ? Endian::Little : Endian::Big, 1, 2, first);
}

TEST_F(CodecMngTest, LuckyTablesAreChosenBySubIdAndMonochromeIsRefused)
{
    ASSERT_EQ(manager.SetLuckyTbl(0, kLuckyTableSize, HostLucky(10).data(), false), lk::kOk);
    ASSERT_EQ(manager.SetLuckyTbl(6, kLuckyTableSize, HostLucky(20).data(), false), lk::kOk);
    std::vector<uint8_t> out(kLuckyTableSize);
    uint32_t length = 0;
    // Sub ids 129 to 133 name tables 0 to 4 and 33 to 35 the style tables from index 6; 0 also
    // reaches table 0. Thus 33 finds the table stored at 6, and 130 is valid but empty. 134 and 36
    // lie just past their ranges, and 5 belongs to none.
    struct Case { int subId; uint32_t code; uint32_t firstWord; } cases[] = {
        {0, lk::kOk, 10}, {129, lk::kOk, 10}, {33, lk::kOk, 20}, {130, lk::kNotRegistered, 0},
        {134, lk::kOutOfRange, 0}, {36, lk::kOutOfRange, 0}, {5, lk::kOutOfRange, 0}};
    for (const Case& c : cases) {
        // Clears the previous answer; the first two cases expect the same word, so a getter that
        // wrote nothing would otherwise pass.
        std::fill(out.begin(), out.end(), 0);
        EXPECT_EQ(manager.GetLuckyTbl(c.subId, false, &length, out.data()), c.code) << c.subId;
        if (c.code == lk::kOk) {
            EXPECT_EQ(qlLoadHost32(out.data() + 4), c.firstWord);
        }
    }
    EXPECT_TRUE(LogHas("CCodecMng::GetLuckyTbl(): モノクロは対象外"));
    EXPECT_TRUE(LogHas("CCodecMng::GetLuckyTbl(): 値が小さすぎる"));
    EXPECT_TRUE(LogHas("CCodecMng::GetLuckyTbl(): データがない。"));
}

TEST_F(CodecMngTest, AnEmptyPCsetSlotIsReportedSilentlyAndAWrongSubIdWithItsMessage)
{
    uint16_t id = 0;
    uint32_t length = 0;
    EXPECT_EQ(manager.GetPCsetSelectedID(34, &length, &id), lk::kNotRegistered);
    // Has to come before the next call, which does write to the log.
    EXPECT_EQ(LogText(), "");
    EXPECT_EQ(manager.GetPCsetSelectedID(32, &length, &id), lk::kOutOfRange);
    EXPECT_TRUE(LogHas("CCodecMng::GetPCsetSelectedID: 指定されたサブID(32)が範囲外"));
    uint16_t stored = 0x8100;
    ASSERT_EQ(manager.SetPCsetSelectedID(1, 2, &stored, true), lk::kOk);
    // Sub id 34 reads index 1. The stored 0x8100 was swapped on the way in, hence 0x0081.
    EXPECT_EQ(manager.GetPCsetSelectedID(34, &length, &id), lk::kOk);
    EXPECT_EQ(id, 0x0081);
    EXPECT_EQ(length, 2u);
}

TEST_F(CodecMngTest, ARefusedStoreEmptiesTheSlot)
{
    ASSERT_EQ(manager.SetLuckyTbl(2, kLuckyTableSize, HostLucky(1).data(), false), lk::kOk);
    // One byte too few is refused, and the good table stored just before is dropped as well. A
    // caller can't count on the old content after a failed store.
    EXPECT_EQ(manager.SetLuckyTbl(2, kLuckyTableSize - 1, HostLucky(1).data(), false), lk::kBadSize);
    EXPECT_EQ(manager.Slot(slot::kLuckyTable + 2), nullptr);
    EXPECT_TRUE(LogHas("CCodecMng::SetLuckyTbl(): SetData[2]設定失敗"));

    char text[80] = "text";
    // The function id 0x10001 appears in the log as 65537. It differs from a valid id only above
    // the low 16 bits, so the comparison must use the full width.
    EXPECT_EQ(manager.SetAppArea(0, 0x10001, 4, text, false), lk::kBadFunction);
    // The limit for an area text is 64 bytes.
    EXPECT_EQ(manager.SetAppArea(0, kAppAreaTextFunction, 65, text, false), lk::kBadSize);
    EXPECT_TRUE(LogHas("CCodecMng::m_pAppArea: SetAppArea設定失敗 inAppAreaFuncID=65537"));
    uint32_t model = 1;
    EXPECT_EQ(manager.SetModelId(8, &model, false), lk::kBadSize);
    EXPECT_EQ(manager.SetAngelReg(kAngelRegSize + 2, std::vector<uint8_t>(1462).data(), false), lk::kBadSize);
    EXPECT_EQ(manager.SetRdkGamma(0, 301, std::vector<uint8_t>(301).data(), false), lk::kBadSize);
}

TEST_F(CodecMngTest, TheContainerWalkStoresTheTextAndSkipsOtherSubBlocks)
{
    qltest::ByteWriter w(kQlHostIsLittleEndian ? Endian::Big : Endian::Little);  // the other order
    // An unknown sub-block with four bytes of payload comes first. The walk must step over 8 + 4
    // bytes to find the text at offset 12, then stop at the 0x2FFF marker; the rest is zero fill
    // up to 252.
    w.u16(0x3000).u16(0xFFFF).u32(4).u32(0xDEADBEEF);
    w.u16(0x2001).u16(2).u32(10).text("short").zeros(5);
    w.u16(0x2FFF).u16(0xFFFF).u32(0);
    w.zeros(252 - w.size());
    ASSERT_EQ(manager.SetAppAreaContainer(1, 252, w.data().data(), true), lk::kOk);
    char text[64] = {};
    uint32_t length = 0;
    ASSERT_EQ(manager.GetAppArea(34, kAppAreaTextFunction, &length, text), lk::kOk);
    EXPECT_STREQ(text, "short");
    // The getter reports the full 64 byte text field, not the 10 bytes the sub-block held.
    EXPECT_EQ(length, 64u);

    // A container without an end marker, whose last header claims more than is left, stops at
    // its end.
    qltest::ByteWriter lying(Endian::Little);
    // The header and 244 zeros make exactly 252 bytes, while the header claims 1000. The walk has
    // to trust the container size over the claimed length, and still succeeds.
    lying.u16(0x3000).u16(0).u32(1000).zeros(244);
    EXPECT_EQ(manager.SetAppAreaContainer(2, 252, lying.data().data(), false), lk::kOk);
}

TEST_F(CodecMngTest, RdkDataInCameraFormComesBackThroughTheConversion)
{
    // 75 words of gamma make 300 bytes and 60 words of LUT make 240, together the 540 bytes of the
    // RDK data.
    std::vector<uint32_t> gamma(75), lut(60);
    for (size_t i = 0; i < gamma.size(); ++i)
        gamma[i] = uint32_t(0x01020300 + i);
    for (size_t i = 0; i < lut.size(); ++i)
        lut[i] = uint32_t(0x0A0B0C00 + i);
    ASSERT_EQ(manager.SetRdkGamma(0, 300, gamma.data(), false), lk::kOk);
    ASSERT_EQ(manager.SetRdkLut(0, 240, lut.data(), false), lk::kOk);
    std::vector<uint8_t> camera(kRdkDataSize);
    uint32_t length = 0;
    ASSERT_EQ(GetLooksetData(&manager, dataKind::Id(dataKind::kRdkData, 0), true, &length, camera.data()), lk::kOk);
    EXPECT_EQ(length, 540u);
    EXPECT_EQ(qlLoadBE32(camera.data()), 0x01020300u);  // the gamma table is only made big-endian
    std::vector<uint8_t> lutArea(camera.begin() + 300, camera.end());
    // Scrambling twice with the same seed gives the plain bytes back, so the same call undoes it.
    // It works on a copy, because the camera buffer is still needed for the conversion back.
    LooksetScramble(lutArea.data(), lutArea.size(), seed::kRdkLut);
    EXPECT_EQ(qlLoadBE32(lutArea.data() + 4), 0x0A0B0C01u);
    // Offset 304 is the LUT's second word, still scrambled here, so it must differ from the plain
    // value found above.
    EXPECT_NE(qlLoadBE32(camera.data() + 304), 0x0A0B0C01u);

    ASSERT_EQ(LooksetDataToHost(dataKind::Id(dataKind::kRdkData, 0), camera.data(), camera.size()), lk::kOk);
    EXPECT_EQ(std::memcmp(camera.data(), gamma.data(), 300), 0);
    EXPECT_EQ(std::memcmp(camera.data() + 300, lut.data(), 240), 0);
}

TEST_F(CodecMngTest, ConversionsByKind)
{
    std::vector<uint8_t> buffer(kLuckyTableSize, 0x5A);
    std::vector<uint8_t> before = buffer;
    // The Angel register block has no conversion: the call answers 1, which is not a failure code
    // from the list below, and leaves the buffer alone.
    EXPECT_EQ(LooksetDataToCamera(dataKind::Id(dataKind::kAngelReg, 0), buffer.data(), 1460), 1u);
    EXPECT_EQ(buffer, before);
    EXPECT_EQ(LooksetDataToCamera(dataKind::Id(0x0B, 0), buffer.data(), 10), lk::kBadLayout);
    // Sizes must match exactly. One byte too few here and one too many in the next call both
    // answer kTooLarge.
    EXPECT_EQ(LooksetDataToCamera(dataKind::Id(dataKind::kLuckyTable, 0), buffer.data(), 5835), lk::kTooLarge);
    EXPECT_EQ(LooksetDataToHost(dataKind::Id(dataKind::kRdkData, 0), buffer.data(), 541), lk::kTooLarge);

    std::vector<uint8_t> table = HostLucky(0x11223344);
    ASSERT_EQ(LooksetDataToCamera(dataKind::Id(dataKind::kLuckyTable, 0), table.data(), table.size()), lk::kOk);
    EXPECT_EQ(qlLoadBE16(table.data()), 1);
    EXPECT_EQ(qlLoadBE16(table.data() + 2), 2);
    // The second half, from offset 2920 to the end at 5836, is scrambled on top of the byte order.
    // It is opened here to read word 729 and closed again below, because LooksetDataToHost expects
    // the camera form.
    LooksetScramble(table.data() + 2920, 2916, seed::kLuckySecondHalf);
    EXPECT_EQ(qlLoadBE32(table.data() + 2920), 0x11223344u + 729);
    LooksetScramble(table.data() + 2920, 2916, seed::kLuckySecondHalf);
    ASSERT_EQ(LooksetDataToHost(dataKind::Id(dataKind::kLuckyTable, 0), table.data(), table.size()), lk::kOk);
    EXPECT_EQ(table, HostLucky(0x11223344));
}

TEST_F(CodecMngTest, ModelIdAndWorkDataRoundTrip)
{
    uint32_t length = 0, model = 0;
    EXPECT_EQ(manager.GetModelId(&length, &model), lk::kNotRegistered);
    EXPECT_TRUE(LogHas("CCodecMng::m_pModelId(): まだ登録されていない。"));
    // Swapped beforehand and stored with the swap flag, so the value must come back unchanged.
    uint32_t stored = qlSwap32(0x80000232u);
    ASSERT_EQ(manager.SetModelId(4, &stored, true), lk::kOk);
    ASSERT_EQ(GetLooksetData(&manager, dataKind::Id(dataKind::kModelId, 0), false, &length, &model), lk::kOk);
    EXPECT_EQ(model, 0x80000232u);

    // Storing empty work data succeeds; it is the later read that reports kBadSize.
    ASSERT_EQ(manager.SetQleWkData(0, nullptr), lk::kOk);
    uint8_t work[8];
    EXPECT_EQ(manager.GetQleWkData(&length, work), lk::kBadSize);
    EXPECT_TRUE(LogHas("CCodecMng::GetQleWkData(): m_pWkData 取得失敗"));
    ASSERT_EQ(manager.SetQleWkData(3, "abc"), lk::kOk);
    ASSERT_EQ(manager.GetQleWkData(&length, work), lk::kOk);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(std::memcmp(work, "abc", 3), 0);
}

TEST_F(CodecMngTest, CreationAndReleaseByLoadKind)
{
    CCodecMng* handle = nullptr;
    // An unknown load kind still produces a handle. Passing it to FreeLooksetManager gives
    // kOutOfRange, while a manager of a known kind gives kOk.
    EXPECT_EQ(CreateLooksetManager(load::Kind(5, 0), 0, nullptr, &handle), lk::kBadFunction);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(FreeLooksetManager(handle), lk::kOutOfRange);
    uint8_t header[12] = {0, 0, 0, 0, 'Q', 'L', 'P', 0, 0, 0, 0, 0};
    EXPECT_EQ(CreateLooksetManager(load::Kind(load::kQleFile, 0), 12, header, &handle), lk::kOk);
    EXPECT_EQ(FreeLooksetManager(handle), lk::kOk);
}

}  // namespace
}  // namespace devlibb::test
