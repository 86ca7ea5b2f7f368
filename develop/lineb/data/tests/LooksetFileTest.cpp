// Lookset files read through the outside camera-file parser; a program of its own, since the
// parser stays loaded once a test has loaded it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ByteWriter.h"
#include "CCodecMng.h"
#include "LbRawObject.h"
#include "LooksetByteOrder.h"
#include "LooksetScramble.h"
#include "ParamCarriers.h"
#include "bundle/Bundle.h"
#include "streams/qlStreams.h"

namespace devlibb {
namespace {

using qltest::Bytes;

// Each test writes a file image to a memory stream and has ReadParamValueFile put it into the
// object's edit set. The object is new for every test, but the parser and its state are shared by
// all of them.
class LooksetFile : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Static, so that the bundle outlives this function; s_state points to code inside it.
        static platform::Bundle parser;
        ASSERT_EQ(platform::Bundle::OpenAtPath(LINEB_DATA_DOUBLES_DIR "/kzscfparse.bundle", parser), 0);
        ASSERT_EQ(parser.Load(), 0);
        s_state = reinterpret_cast<void (*)(uint32_t*)>(parser.GetFunction("CameraFileParserStandInState"));
        ASSERT_NE(s_state, nullptr);
    }
    void SetUp() override
    {
        m_object = std::make_unique<qlDevT_RAWObject>();
        m_object->family = 7;
        m_object->subGeneration = 5;
        m_object->modelId = 0x80000176u;
    }
    // A file of the stand-in parser's form.
    static Bytes File(uint16_t basePreset, const char* name, std::vector<int32_t> values, size_t tableBytes,
                      bool tables = true)
    {
        qltest::ByteWriter w(qltest::Endian::Little);
        // A property is a 32-bit id, a 32-bit byte count and the data, all little-endian.
        auto property = [&](uint32_t id, const Bytes& data) { w.u32(id).u32(uint32_t(data.size())).bytes(data); };
        property(0x40001009, {uint8_t(basePreset), uint8_t(basePreset >> 8)});
        // The name field is always 32 bytes. Shorter names are padded with zeros, and a name of 32
        // characters has no terminator.
        Bytes text(32, 0);
        std::memcpy(text.data(), name, std::min<size_t>(32, std::strlen(name)));
        property(0x40001002, text);
        property(0x4000100C, {0, 0});
        // The values stand in the order 0x2008, 0x200A, 0x2009, 0x2015, 0x1019, 0x1020, so 0x200A
        // comes before 0x2009.
        qltest::ByteWriter six(qltest::Endian::Little);
        for (int32_t v : values)
            six.u32(uint32_t(v));
        property(277, six.take());
        if (tables) {
            Bytes table(tableBytes);
            // Byte 5 of either table is 5 * 3 = 15, which the tests look for after undoing the
            // scrambling.
            for (size_t i = 0; i < tableBytes; ++i)
                table[i] = uint8_t(i * 3);
            property(0x40001022, table);
            property(0x4000102A, table);
        }
        return w.take();
    }
    // The stream is written and closed before the reader gets it, and disposed of only after the
    // result is known.
    int32_t Read(const Bytes& bytes)
    {
        qllStream* stream = qlCreateGrowMemStream(0, QLL_PROGRESS_NONE, nullptr, "kf2");
        qllStatus status = 0;
        stream->open(stream->context, QLL_OPEN_WRITE, &status);
        uint32_t n = uint32_t(bytes.size());
        stream->write(stream->context, bytes.data(), &n, &status);
        stream->close(stream->context, &status);
        const int32_t result = ReadParamValueFile(stream, 0x1022, m_object.get());
        qlDisposeMemStream(stream, 1);
        return result;
    }

    inline static void (*s_state)(uint32_t*) = nullptr;
    std::unique_ptr<qlDevT_RAWObject> m_object;
};

// The file replaces style 131 by -2, while its base preset becomes the effective style. Values
// outside the style's range are clamped instead of failing the read.
TEST_F(LooksetFile, AStyleFileBecomesStyleMinusTwoWithItsValuesNameAndTables)
{
    qlDevT_ParamSet& e = m_object->edit;
    e.looksetId = 131;
    ASSERT_EQ(Read(File(130, "Evening", {1, 9, -2, 3, 0, 0}, 4096)), 0);
    EXPECT_EQ(e.looksetId, -2);
    EXPECT_EQ(e.effectiveStyleId, 130);
    EXPECT_EQ(e.v2008, 1);
    EXPECT_EQ(e.v200A, 7);  // 9 is more than the style allows
    EXPECT_EQ(e.v2009, -2);
    EXPECT_EQ(e.v2015, 3);
    ASSERT_EQ(e.looksetNameCount, 1u);
    EXPECT_EQ(e.looksetNames[0].styleId, -2);
    EXPECT_STREQ(e.looksetNames[0].name, "Evening");
    EXPECT_EQ(qlLoadHost16(e.thirdTableArea), 1);
    uint8_t table[4096];
    // Skips the 4-byte head and the first table of 4096 bytes to reach the second one, which is
    // kept in the stored form and must be descrambled first.
    std::memcpy(table, e.thirdTableArea + 4 + 4096, 4096);
    DescrambleStyleData(table, 4096, seed::kStoredForm, kQlHostIsLittleEndian);
    EXPECT_EQ(table[5], 15);
    uint32_t state[3];
    s_state(state);
    EXPECT_EQ(state[0], 0x80000176u);
    EXPECT_EQ(state[1], state[2]);

    // A second file reuses the -2 entry; a 32-character name keeps 31.
    ASSERT_EQ(Read(File(129, "A name of thirty-two characters!", {0, -1, 0, 0, 0, 0}, 4096)), 0);
    EXPECT_EQ(e.looksetNameCount, 1u);
    // The 31 characters kept leave room for the terminator, so the exclamation mark is dropped.
    EXPECT_EQ(std::string(e.looksetNames[0].name), "A name of thirty-two characters");
    EXPECT_EQ(e.v200A, -1);
}

// Covers a file based on monochrome style 134, then tables whose size does not suit the
// sub-generation.
TEST_F(LooksetFile, MonochromeFilesAndFailedTableReads)
{
    qlDevT_ParamSet& e = m_object->edit;
    // Row 5 belongs to style 134, and columns 4 and 5 hold 0x1019 and 0x1020. The read must give
    // these as-shot values 2 and 3, not the 1 and 1 in the file.
    m_object->atCapture.styleParamTable[6 * 5 + 4] = 2;
    m_object->atCapture.styleParamTable[6 * 5 + 5] = 3;
    e.looksetId = 131;
    ASSERT_EQ(Read(File(134, "Mono", {0, 0, 0, 0, 1, 1}, 4096)), 0);
    EXPECT_EQ(e.v2009, kParamEnd);
    EXPECT_EQ(e.v2015, kParamEnd);
    EXPECT_EQ(e.v1019, 2);
    EXPECT_EQ(e.v1020, 3);

    // Tables of the wrong size for the sub-generation: the values stand, the tables do not.
    m_object->subGeneration = 1;
    // Cleared first, so that the zero head checked below can only mean that the failed read stored
    // no table.
    std::memset(e.firstTableArea, 0, sizeof e.firstTableArea);
    EXPECT_NE(Read(File(130, "Half", {2, 0, 1, 1, 0, 0}, 4096)), 0);
    EXPECT_EQ(e.v2008, 2);
    EXPECT_EQ(qlLoadHost16(e.firstTableArea), 0);
    // With sub-generation 1 the same file is accepted once each table has 2916 bytes.
    ASSERT_EQ(Read(File(130, "Half", {2, 0, 1, 1, 0, 0}, 2916)), 0);
    uint8_t host[kLuckyTableSize];
    std::memcpy(host, e.firstTableArea, kLuckyTableSize);
    ASSERT_EQ(LooksetDataToHost(dataKind::Id(dataKind::kLuckyTable, 0), host, kLuckyTableSize), 0u);
    EXPECT_EQ(qlLoadHost16(host), 1);
    // The second table follows the 4-byte head and the first 2916 bytes; its byte 5 is 15 again.
    EXPECT_EQ(host[4 + 2916 + 5], 15);
}

// Another family is refused before the parser is asked. The parser's state persists between tests,
// so the check compares it before and after instead of expecting a fixed number.
TEST_F(LooksetFile, OnlyFamilySevenReadsThem)
{
    m_object->family = 3;
    uint32_t before[3];
    s_state(before);
    EXPECT_EQ(Read(File(130, "x", {0, 0, 0, 0, 0, 0}, 4096)), 0x5000007);
    uint32_t after[3];
    s_state(after);
    EXPECT_EQ(after[1], before[1]);
}

}  // namespace
}  // namespace devlibb
