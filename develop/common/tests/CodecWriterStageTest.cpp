// The shared codec writer stage over a recording codec: how writes become rows, where the info
// object gets the rows' size for each line's layout, and what a codec that fails or answers
// without an object leaves behind.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DevCodecWriterStage.h"

namespace devlib {
namespace {

// A recording codec stands in for the real one: its free functions count calls, note row counts
// and hand out the handle and statuses that a test puts into the one global recorder. The fixture
// resets that recorder before each test, so settings such as openStatus must be made after SetUp
// and before the stage is created. Each test then creates a stage over one of two call tables, may
// write through it, ends it if it was created, and compares the recorder with what should have
// reached the codec.
struct Recorder {
    std::vector<uint32_t> rowCounts;
    uint8_t info[32] = {};
    int opened = 0, closed = 0, freed = 0;
    int32_t openStatus = 0;
    uintptr_t handleGiven = 7;
    uint8_t infoKind = 0;
};
// The codec functions get no pointer to test data, so what they record has to sit in a global.
Recorder g_codec;

int32_t OpenEncoder(qllStream*, qlBaseFullViewProperties*, uintptr_t* handle)
{
    // Both open functions share this counter, handle and status, so a test steers whichever one
    // the stage calls.
    ++g_codec.opened;
    *handle = g_codec.handleGiven;
    return g_codec.openStatus;
}
int32_t CreateInfo(uint8_t kind, qllStream*, uintptr_t* info)
{
    g_codec.infoKind = kind;
    *info = reinterpret_cast<uintptr_t>(g_codec.info);
    return 0;
}
int32_t OpenWriter(qllStream*, uintptr_t, uintptr_t* writer)
{
    ++g_codec.opened;
    *writer = g_codec.handleGiven;
    return g_codec.openStatus;
}
int32_t Transfer(uintptr_t, uint8_t*, uint32_t count)
{
    g_codec.rowCounts.push_back(count);
    return 0;
}
int32_t Close(uintptr_t)
{
    ++g_codec.closed;
    // A status other than 0 lets a test see that ending the stage passes the codec's own close
    // status on.
    return 55;
}
void FreeInfo(uintptr_t)
{
    ++g_codec.freed;
}

// The 2, 4 and 6 are the byte offsets of width, height and bits in the info object; 0x60 is the
// status reported when an open succeeds without a handle.
constexpr DevCodecWriterCalls kWordsFrom2 = {OpenEncoder, CreateInfo, OpenWriter, Transfer, Close, FreeInfo,
                                             2, 4, 6, 3, 0x60};
constexpr DevCodecWriterCalls kWordsFrom4 = {OpenEncoder, CreateInfo, OpenWriter, Transfer, Close, FreeInfo,
                                             4, 6, 8, 3, 0x60};

// Reads 16 bits in the machine's own byte order; the offset may be 30 at most, since info holds 32
// bytes.
uint16_t Word(uint32_t at)
{
    uint16_t v;
    std::memcpy(&v, g_codec.info + at, 2);
    return v;
}

class CodecWriterStage : public ::testing::Test {
protected:
    void SetUp() override { g_codec = Recorder{}; }
    qlBaseFullViewProperties Rows(uint8_t kind, uint16_t width, uint8_t bitsPerPixel)
    {
        qlBaseFullViewProperties d{};
        d.view.imageKind = kind;
        d.view.bitsPerPixel = bitsPerPixel;
        d.storedWidth = width;
        d.storedHeight = 5;
        return d;
    }
    qllStream m_target{};
};

TEST_F(CodecWriterStage, WritesBecomeWholeRowsAndTheCloseStatusIsTheAnswer)
{
    int32_t status = -1;
    // Ten pixels of 24 bits make rows of 30 bytes, so 59 bytes are one row with 29 left over.
    qllStream* stage = qlDevNewCodecWriterStage(kWordsFrom2, nullptr, &m_target, Rows(2, 10, 24), &status);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(status, 0);
    std::vector<uint8_t> bytes(100);
    for (uint32_t length : {90u, 29u, 30u, 59u}) {  // 3 rows, none, 1, 1 (the rest is dropped)
        uint32_t n = length;
        // Starting from -1 shows that the stage itself sets the status to 0, even for the write
        // too short for a row.
        qllStatus s = -1;
        stage->write(stage->context, bytes.data(), &n, &s);
        EXPECT_EQ(s, 0);
    }
    qllStatus s = -1;
    // Seven bytes are less than a row, so the count of 1 recorded for the read cannot come from
    // dividing the length.
    uint32_t n = 7;
    stage->read(stage->context, bytes.data(), &n, &s);  // a read hands its buffer on as one row
    EXPECT_EQ(g_codec.rowCounts, (std::vector<uint32_t>{3, 1, 1, 1}));
    EXPECT_EQ(qlDevEndCodecWriterStage(stage), 55);
    EXPECT_EQ(g_codec.closed, 1);
    EXPECT_EQ(g_codec.freed, 0);
    EXPECT_EQ(qlDevEndCodecWriterStage(nullptr), 98);
}

TEST_F(CodecWriterStage, ExifTiffKindsPutTheSizeWhereTheLinesCodecKeepsIt)
{
    struct Case {
        const DevCodecWriterCalls* calls;
        uint8_t kind;
        uint32_t widthAt, heightAt, bitsAt;
        uint16_t bits;
    };
    for (const Case& c : {Case{&kWordsFrom2, 3, 2, 4, 6, 0}, Case{&kWordsFrom2, 9, 2, 4, 6, 16},
                          Case{&kWordsFrom4, 9, 4, 6, 8, 16}}) {
        // The cases share one test, so the recorder is reset by hand; otherwise info would keep
        // the last case's words and freed would go on counting.
        SetUp();
        int32_t status = -1;
        qllStream* stage = qlDevNewCodecWriterStage(*c.calls, &m_target, &m_target, Rows(c.kind, 321, 48), &status);
        ASSERT_NE(stage, nullptr);
        EXPECT_EQ(g_codec.infoKind, c.kind);
        EXPECT_EQ(Word(c.widthAt), 321);
        EXPECT_EQ(Word(c.heightAt), 5);
        // Kind 3 expects 0 here although its pixels have 48 bits, while kind 9 expects 16, which
        // is 48 over three samples.
        EXPECT_EQ(Word(c.bitsAt), c.bits);
        qlDevEndCodecWriterStage(stage);
        EXPECT_EQ(g_codec.freed, 1);
    }
}

TEST_F(CodecWriterStage, AFailedOrEmptyOpenLeavesNothingBehind)
{
    int32_t status = 0;
    g_codec.openStatus = 41;
    EXPECT_EQ(qlDevNewCodecWriterStage(kWordsFrom2, &m_target, &m_target, Rows(9, 4, 48), &status), nullptr);
    EXPECT_EQ(status, 41);
    // The info object exists before the open fails, so it has to be freed on this path too.
    EXPECT_EQ(g_codec.freed, 1);

    SetUp();
    g_codec.handleGiven = 0;  // success without a handle
    EXPECT_EQ(qlDevNewCodecWriterStage(kWordsFrom2, nullptr, &m_target, Rows(2, 4, 24), &status), nullptr);
    EXPECT_EQ(status, 0x60);
    // There is no handle, hence nothing to close.
    EXPECT_EQ(g_codec.closed, 0);
}

TEST_F(CodecWriterStage, RowsOfNoLengthHandNothingOn)
{
    int32_t status = -1;
    // A width of 0 gives rows of 0 bytes, by which no length can be divided; the write must still
    // answer 0 without calling the codec.
    qllStream* stage = qlDevNewCodecWriterStage(kWordsFrom2, nullptr, &m_target, Rows(2, 0, 24), &status);
    ASSERT_NE(stage, nullptr);
    uint8_t byte = 0;
    uint32_t n = 1;
    qllStatus s = -1;
    stage->write(stage->context, &byte, &n, &s);
    EXPECT_EQ(s, 0);
    EXPECT_TRUE(g_codec.rowCounts.empty());
    qlDevEndCodecWriterStage(stage);
}

}  // namespace
}  // namespace devlib
