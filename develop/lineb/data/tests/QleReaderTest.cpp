/*
 * Builds QLE files in memory, hands them to CCodecMng::ReadAndSet and checks the result code, the
 * filled slots, the getters and the log. A file is a plain 12-byte header with the data length,
 * then scrambled big-endian blocks, each with an 8-byte head of id, type and size. The getters
 * must return in host order what the blocks held in big-endian order. Tests that damage a block
 * have to unscramble the data first and scramble it again afterwards.
 */
#include <cstring>
#include <vector>

#include "CCodecMng.h"
#include "LooksetByteOrder.h"
#include "LooksetTestSupport.h"

namespace devlibb::test {
namespace {

using qltest::Bytes;
using qltest::ByteWriter;
using qltest::Endian;
using qltest::QleBlock;

// The values count upwards, so checking a block's last word also shows that the words before it
// were neither dropped nor moved.
Bytes BigWords32(size_t count, uint32_t first)
{
    ByteWriter w(Endian::Big);
    for (size_t i = 0; i < count; ++i)
        w.u32(first + uint32_t(i));
    return w.take();
}

Bytes BigWords16(size_t count, uint16_t first)
{
    ByteWriter w(Endian::Big);
    for (size_t i = 0; i < count; ++i)
        w.u16(uint16_t(first + i));
    return w.take();
}

QleBlock End() { return {0xFFFF, 0xFFFF, {}}; }

class QleReaderTest : public LogFolder {
protected:
    uint32_t Read(Bytes file)
    {
        // The member keeps the buffer alive after the call, while the test goes on to query the
        // manager.
        m_file = std::move(file);
        return manager.ReadAndSet(m_file.size(), m_file.data());
    }
    CCodecMng manager{load::Kind(load::kQleFile, 0)};
    Bytes m_file;
};

TEST_F(QleReaderTest, EveryKnownBlockIsStoredInHostOrder)
{
    Bytes caption(32, 0);
    std::memcpy(caption.data(), "Vivid look", 10);
    Bytes file = qltest::qleFile(
        {{4097, 4, BigWords32(1, 0x80000232u)},
         {4098, 2, caption},
         {4099, 0xFFFF, qltest::appAreaContainer("applied", Endian::Big)},
         {4100, 4, BigWords32(75, 0x100)},
         {4101, 4, BigWords32(60, 0x200)},
         {4102, 4, qltest::luckyTable(Endian::Big, 3, 4, 0x300)},
         {4103, 3, BigWords16(730, 0x40)},
         {4104, 0xFFFF, {1, 2, 3, 4, 5}},
         {4105, 3, BigWords16(1, 131)},
         End()},
        LibraryScrambler(), 0, 0x0102);
    ASSERT_EQ(Read(file), lk::kOk);

    EXPECT_EQ(manager.LastQleHeader().minorVersion, 0x0102);
    // The header's length leaves out the 12 header bytes themselves.
    EXPECT_EQ(manager.LastQleHeader().dataLength, file.size() - 12);
    uint32_t length = 0, model = 0;
    ASSERT_EQ(manager.GetModelId(&length, &model), lk::kOk);
    EXPECT_EQ(model, 0x80000232u);
    char text[64] = {};
    ASSERT_EQ(manager.GetAppAreaCaption(0, &length, text), lk::kOk);
    EXPECT_STREQ(text, "Vivid look");
    ASSERT_EQ(manager.GetAppArea(33, kAppAreaTextFunction, &length, text), lk::kOk);
    EXPECT_STREQ(text, "applied");
    uint8_t rdk[kRdkDataSize];
    ASSERT_EQ(manager.GetRdkData(0, false, &length, rdk), lk::kOk);
    EXPECT_EQ(qlLoadHost32(rdk + 4 * 74), 0x100u + 74);
    // Two blocks end up in one result: the 75 words of block 4100 fill bytes 0 to 299, and the 60
    // words of block 4101 follow from 300.
    EXPECT_EQ(qlLoadHost32(rdk + 300 + 4 * 59), 0x200u + 59);
    std::vector<uint8_t> lucky(kLuckyTableSize);
    ASSERT_EQ(manager.GetLuckyTbl(129, false, &length, lucky.data()), lk::kOk);
    EXPECT_EQ(qlLoadHost16(lucky.data() + 2), 4);
    // The words start after two 16-bit numbers, so word 1457 lies at 4 + 4 * 1457 = 5832.
    EXPECT_EQ(qlLoadHost32(lucky.data() + 5832), 0x300u + 1457);
    uint8_t angel[kAngelRegSize];
    ASSERT_EQ(manager.GetAngelReg(&length, angel), lk::kOk);
    EXPECT_EQ(qlLoadHost16(angel + 2 * 729), 0x40 + 729);
    uint8_t work[5];
    ASSERT_EQ(manager.GetQleWkData(&length, work), lk::kOk);
    EXPECT_EQ(work[4], 5);
    uint16_t pcset = 0;
    ASSERT_EQ(manager.GetPCsetSelectedID(0, &length, &pcset), lk::kOk);
    EXPECT_EQ(pcset, 131);
    // Every block logs where it starts.
    EXPECT_TRUE(LogHas("データ読込み位置： 12\n"));
    EXPECT_TRUE(LogHas("データ読込み位置： 24\n"));  // 12 + 8 + 4
}

TEST_F(QleReaderTest, HeaderChecks)
{
    EXPECT_EQ(Read(qltest::qleFile({End()}, LibraryScrambler(), 0, 0x1000)), lk::kOk);
    // Minor version 0x1000 is still accepted and 0x1001 is not, which pins the limit from both
    // sides.
    EXPECT_EQ(Read(qltest::qleFile({End()}, LibraryScrambler(), 0, 0x1001)), lk::kVersion);
    EXPECT_TRUE(LogHas("CCodec::ReadAndSet(): Version=0 1001"));
    EXPECT_EQ(Read(qltest::qleFile({End()}, LibraryScrambler(), 1, 0)), lk::kVersion);

    Bytes longer = qltest::qleFile({End()}, LibraryScrambler());
    // The header still announces 12 + 8 = 20 bytes while the file now has 21; the two must agree
    // exactly.
    longer.push_back(0);
    EXPECT_EQ(Read(longer), lk::kFileSize);
    EXPECT_TRUE(LogHas("CCodec::ReadAndSet(): QLE FILEサイズ異常 FILEサイズ=21 byte/ HEADサイズ=20 byte"));
    Bytes notQle = qltest::qleFile({End()}, LibraryScrambler());
    // Byte 6 is the last letter of the "QLP" mark, which follows two 16-bit version numbers.
    notQle[6] = 'X';
    EXPECT_EQ(Read(notQle), lk::kNotQle);
    EXPECT_TRUE(LogHas("CCodec::ReadAndSet(): 読込んだファイルはQLEファイルではない。"));
    EXPECT_EQ(Read(Bytes{0, 0, 0}), lk::kFileSize);
}

TEST_F(QleReaderTest, UnknownBlocksAreSkippedAndAnEmptyListStoresNothing)
{
    ASSERT_EQ(Read(qltest::qleFile({End()}, LibraryScrambler())), lk::kOk);
    for (int s = 0; s < CCodecMng::kSlotCount; ++s)
        EXPECT_EQ(manager.Slot(s), nullptr);

    // 0x1010 is 4112, an id the reader does not know. Block 4105 comes after it, so its filled
    // slot shows that the reader stepped over exactly the 12 unknown bytes.
    ASSERT_EQ(Read(qltest::qleFile({{4097, 4, BigWords32(1, 7)}, {0x1010, 4, BigWords32(3, 0)},
                                    {4105, 3, BigWords16(1, 130)}, End()},
                                   LibraryScrambler())),
              lk::kOk);
    EXPECT_TRUE(LogHas("CCodecMng::ReadAndSet(): 未知のIDのブロックが読込まれた。ID= 4112"));
    EXPECT_NE(manager.Slot(slot::kModelId), nullptr);
    EXPECT_NE(manager.Slot(slot::kPCsetSelectedId), nullptr);
}

TEST_F(QleReaderTest, ARefusedBlockEndsTheReadAndKeepsWhatCameBefore)
{
    Bytes caption(32, 'c');
    // Block 4097 must hold a single word; the second one makes its size wrong. The caption read
    // before it stays stored, so a failed read is not rolled back.
    EXPECT_EQ(Read(qltest::qleFile({{4098, 2, caption}, {4097, 4, BigWords32(2, 7)}, End()}, LibraryScrambler())),
              lk::kBadSize);
    EXPECT_NE(manager.Slot(slot::kAppAreaCaption), nullptr);
    EXPECT_EQ(manager.Slot(slot::kModelId), nullptr);
    EXPECT_EQ(Read(qltest::qleFile({{4102, 4, BigWords32(10, 0)}, End()}, LibraryScrambler())), lk::kBadSize);
}

TEST_F(QleReaderTest, BlocksThatCrossTheEndAreRefused)
{
    // A size larger than the file.
    Bytes file = qltest::qleFile({{4104, 0xFFFF, {1, 2, 3, 4}}}, LibraryScrambler());
    // Scrambling is its own inverse: the first call lays the block open so that its size, 4 bytes
    // into the head, can be patched, and the second restores the stored form.
    LooksetScramble(file.data() + 12, file.size() - 12, seed::kQleData);
    qlStoreBE32(file.data() + 12 + 4, 100000);
    LooksetScramble(file.data() + 12, file.size() - 12, seed::kQleData);
    EXPECT_EQ(Read(file), lk::kTooLarge);
    EXPECT_TRUE(LogHas("読込みデータ[ID: 4104]のサイズがファイルサイズより大きいため異常終了。"));

    // A size within the file but past the data that is left.
    file = qltest::qleFile({{4104, 0xFFFF, Bytes(20, 1)}}, LibraryScrambler());
    LooksetScramble(file.data() + 12, file.size() - 12, seed::kQleData);
    // The file has 12 + 8 + 20 = 40 bytes, so 25 passes a comparison with the file size but
    // exceeds the 20 bytes that are left.
    qlStoreBE32(file.data() + 12 + 4, 25);
    LooksetScramble(file.data() + 12, file.size() - 12, seed::kQleData);
    EXPECT_EQ(Read(file), lk::kTooLarge);

    // A header cut short, and a list that runs out without an end block.
    ByteWriter cut(Endian::Big);
    // These are 4 of the 8 bytes of a block head. The file header is written by hand with a
    // matching length, so the size check passes and the block loop meets the cut.
    cut.u16(4104).u16(0xFFFF);
    Bytes data = cut.take();
    LooksetScramble(data.data(), data.size(), seed::kQleData);
    ByteWriter header(Endian::Big);
    header.u16(0).u16(0).text("QLP").u8(0).u32(uint32_t(data.size())).bytes(data);
    EXPECT_EQ(Read(header.take()), lk::kTooLarge);
    // Running out of data exactly at the end of a block is accepted, so the end block is optional.
    EXPECT_EQ(Read(qltest::qleFile({{4105, 3, BigWords16(1, 130)}}, LibraryScrambler())), lk::kOk);
}

}  // namespace
}  // namespace devlibb::test
