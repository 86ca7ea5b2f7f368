/*
 * Checks how CDib reads and writes BMP files. Layouts from BuildBmp are written to a temporary
 * folder and read with LoadDIB or LoadDIBHeader; the tests then look at the object's fields, the
 * size of its memory block and its pixels. StoreDIB is checked by comparing the bytes it writes
 * with a built file or with the block itself. Failures matter as much: a failed read must leave
 * the object empty, and a failed store must leave the folder as it was.
 */
#include "dib/CDib.h"

#include <gtest/gtest.h>

#include "dib/tests/DibTestSupport.h"
#include "GlobalMemory.h"

using namespace dibtest;

namespace {

class DibFileTest : public ::testing::Test {
protected:
    TempFolder folder;

    std::string Write(const std::string& name, const std::string& bytes)
    {
        std::string path = folder.File(name);
        WriteFile(path, bytes);
        return path;
    }

    // A failed ASSERT ends only this helper, at the first wrong byte; the test that called it goes
    // on.
    static void ExpectPattern(CDib& dib, int width, int height)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(dib.GetPixel(x, y, c), PatternByte(x, y, c))
                        << "pixel " << x << "," << y << " channel " << c;
    }

    // Counts what is in the folder, so that a temporary file left by a store shows up.
    static size_t EntriesIn(const fs::path& dir)
    {
        return size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }
};

TEST_F(DibFileTest, LoadsBottomUpRowsAndStoresTheSameBytes)
{
    const std::string original = BuildBmp({});
    // 14 bytes of file header, 40 of info header and two rows of 12: three pixels take 9 bytes,
    // padded to a multiple of 4.
    ASSERT_EQ(original.size(), 78u);
    std::string path = Write("in.bmp", original);

    CDib dib;
    ASSERT_TRUE(dib.LoadDIB(path.c_str()));
    EXPECT_EQ(dib.m_dwWidth, 3u);
    EXPECT_EQ(dib.m_dwHeight, 2u);
    EXPECT_EQ(dib.m_dwBitsSize, 24u);
    EXPECT_EQ(dib.m_nBitsOffset, 40);
    // The loaded block is as long as the file, although the DIB itself takes only 78 - 14 = 64
    // bytes.
    EXPECT_EQ(GlobalSize(dib.m_hDib), 78u);
    EXPECT_STREQ(dib.m_strPathName, path.c_str());
    EXPECT_EQ(dib.m_lpbi, nullptr);
    ExpectPattern(dib, 3, 2);

    std::string copy = folder.File("out.bmp");
    ASSERT_TRUE(dib.StoreDIB(copy.c_str()));
    // The 14 spare bytes of the block must not reach the file: writing the whole block after a
    // file header would give 92 bytes, not 78.
    EXPECT_EQ(ReadFile(copy), original);
}

TEST_F(DibFileTest, StoredFileHasBothHeadersAndThePixelRowsOnly)
{
    CDib dib;
    FillDib(dib, 3, 2, PatternByte);
    std::string path = folder.File("made.bmp");
    ASSERT_TRUE(dib.StoreDIB(path.c_str()));

    std::string file = ReadFile(path);
    ASSERT_EQ(file.size(), 78u);
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(Get32(file, 2), 78u);  // bfSize
    EXPECT_EQ(Get32(file, 10), 54u);  // bfOffBits
    EXPECT_EQ(file.substr(14), std::string(reinterpret_cast<const char*>(Block(dib.m_hDib)), 64));
}

TEST_F(DibFileTest, StoreOverALongerFileLeavesOnlyTheNewBytes)
{
    std::string path = Write("old.bmp", std::string(1000, 'x'));
    CDib dib;
    FillDib(dib, 3, 2, PatternByte);
    ASSERT_TRUE(dib.StoreDIB(path.c_str()));
    EXPECT_EQ(fs::file_size(path), 78u);
    EXPECT_EQ(EntriesIn(folder.path()), 1u);

    CDib back;
    ASSERT_TRUE(back.LoadDIB(path.c_str()));
    EXPECT_EQ(GlobalSize(back.m_hDib), 78u);
    ExpectPattern(back, 3, 2);
}

TEST_F(DibFileTest, FailedStoreReturnsFalseAndLeavesTheOldFile)
{
    CDib dib;
    EXPECT_FALSE(dib.StoreDIB(folder.File("none.bmp").c_str())) << "no image";

    FillDib(dib, 3, 2, PatternByte);
    EXPECT_FALSE(dib.StoreDIB(folder.File("missing/out.bmp").c_str())) << "no such folder";

    // A header the writer refuses, over an existing file.
    const std::string old = "an old file that must survive";
    std::string path = Write("keep.bmp", old);
    // The folder exists this time, so the refusal has to come from the header in the block. It
    // must not cost the user the file already there.
    reinterpret_cast<BITMAPINFOHEADER*>(GlobalLock(dib.m_hDib))->biSize = 12;
    EXPECT_FALSE(dib.StoreDIB(path.c_str()));
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(EntriesIn(folder.path()), 1u) << "the temporary file is left behind";
}

struct HeaderCase {
    const char* name;
    BmpLayout layout;
    bool loads;        // LoadDIB
    bool headerLoads;  // LoadDIBHeader
};

TEST_F(DibFileTest, ReadersCheckEveryHeaderField)
{
    // Changes a default layout, which is itself loadable, so that a case differs from a good file
    // only in the fields it sets.
    auto with = [](auto change) {
        BmpLayout s;
        change(s);
        return s;
    };
    // LoadDIBHeader is the more lenient reader: it accepts palettes, other compressions and bad
    // row positions or sizes, which LoadDIB refuses. Both refuse a damaged file or info header and
    // empty dimensions. The last case fails both because 100000 pixels make rows of 300000 bytes,
    // and 100000 such rows come to 30,000,000,000 bytes, past the 32-bit limit of 4,294,967,295.
    const HeaderCase cases[] = {
        {"good 24 bits", {}, true, true},
        {"16 bits", with([](BmpLayout& s) { s.bitCount = 16; }), true, true},
        {"32-bit bit fields", with([](BmpLayout& s) { s.bitCount = 32; s.compression = 3; }), true, true},
        {"shorter than the file header", with([](BmpLayout& s) { s.cut = 68; }), false, false},
        {"info header cut short", with([](BmpLayout& s) { s.cut = 50; }), false, false},
        {"wrong magic", with([](BmpLayout& s) { s.magic = "MB"; }), false, false},
        {"12-byte header", with([](BmpLayout& s) { s.headerSize = 12; }), false, false},
        {"108-byte header", with([](BmpLayout& s) { s.headerSize = 108; }), false, false},
        {"8 bits with palette", with([](BmpLayout& s) { s.bitCount = 8; s.colors = 256; }), false, true},
        {"4 bits with palette", with([](BmpLayout& s) { s.bitCount = 4; s.colors = 16; }), false, true},
        {"rows beyond the file", with([](BmpLayout& s) { s.offBits = 88; }), false, true},
        {"rows inside the header", with([](BmpLayout& s) { s.offBits = 40; }), false, true},
        {"pixel data cut short", with([](BmpLayout& s) { s.cut = 5; }), false, true},
        {"image size beyond the file", with([](BmpLayout& s) { s.sizeImage = 1000; }), false, true},
        {"image size below the rows", with([](BmpLayout& s) { s.sizeImage = 12; }), false, true},
        {"run-length compression", with([](BmpLayout& s) { s.compression = 1; }), false, true},
        {"bit fields with 24 bits", with([](BmpLayout& s) { s.compression = 3; }), false, true},
        {"zero width", with([](BmpLayout& s) { s.width = 0; }), false, false},
        {"negative width", with([](BmpLayout& s) { s.width = -3; }), false, false},
        {"zero height", with([](BmpLayout& s) { s.height = 0; }), false, false},
        {"rows overflowing 32 bits",
         with([](BmpLayout& s) { s.width = 100000; s.height = 100000; s.noRows = true; }), false, false},
    };
    const std::string good = Write("good.bmp", BuildBmp({}));
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Write("case.bmp", BuildBmp(c.layout));

        // Each read starts from a loaded image, which a failure must not leave behind.
        CDib dib;
        ASSERT_TRUE(dib.LoadDIB(good.c_str()));
        EXPECT_EQ(dib.LoadDIB(path.c_str()), c.loads);
        if (!c.loads) {
            EXPECT_EQ(dib.m_hDib, 0u);
            EXPECT_EQ(dib.m_dwWidth, 0u);
            EXPECT_EQ(dib.m_dwBitsSize, 0u);
        } else {
            EXPECT_EQ(dib.m_dwWidth, uint32_t(c.layout.width));
        }

        // The good image is loaded again so that the header read also starts from a full object,
        // whatever LoadDIB did with the case.
        ASSERT_TRUE(dib.LoadDIB(good.c_str()));
        EXPECT_EQ(dib.LoadDIBHeader(path.c_str()), c.headerLoads);
        if (c.headerLoads) {
            // Exactly the info header: the 78-byte block of the good image has to be replaced, not
            // reused.
            EXPECT_EQ(GlobalSize(dib.m_hDib), 40u);
            EXPECT_EQ(dib.m_dwWidth, uint32_t(c.layout.width));
            EXPECT_EQ(dib.m_dwHeight, uint32_t(c.layout.height));
        } else {
            EXPECT_EQ(dib.m_hDib, 0u);
        }
    }

    CDib dib;
    EXPECT_FALSE(dib.LoadDIB(folder.File("absent.bmp").c_str()));
    // The file is good, so only the forced allocation failure can make this load fail. It is
    // switched off straight afterwards, or it could reach later allocations.
    GlobalAllocFailAfter(1);
    EXPECT_FALSE(dib.LoadDIB(good.c_str()));
    GlobalAllocFailAfter(0);
    EXPECT_EQ(dib.m_hDib, 0u);
}

TEST_F(DibFileTest, GapBeforeTheRowsIsDropped)
{
    BmpLayout layout;
    layout.colors = 3;  // a colour table the 24-bit image does not use
    layout.gap = 6;
    const std::string bytes = BuildBmp(layout);
    std::string path = Write("gap.bmp", bytes);

    CDib dib;
    ASSERT_TRUE(dib.LoadDIB(path.c_str()));
    // The rows start at 14 + 40 + 3 * 4 + 6 = 72 in the file, so at 58 from the info header. The
    // offset still counts the colour table and the gap.
    EXPECT_EQ(dib.m_nBitsOffset, 72 - 14);
    EXPECT_EQ(GlobalSize(dib.m_hDib), bytes.size());
    auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(Block(dib.m_hDib));
    // With no colours declared, a row position worked out from the header alone would be 40, not
    // 58; m_nBitsOffset is what tells where the rows are.
    EXPECT_EQ(header->biClrUsed, 0u);
    ExpectPattern(dib, 3, 2);
}

TEST_F(DibFileTest, TopDownRowsAreTurnedBottomUp)
{
    BmpLayout layout;
    layout.height = -3;
    std::string path = Write("topdown.bmp", BuildBmp(layout));

    CDib dib;
    ASSERT_TRUE(dib.LoadDIBHeader(path.c_str()));
    // A negative height in a BMP marks rows stored from the top. Both readers must drop the sign,
    // since m_dwHeight is unsigned.
    EXPECT_EQ(dib.m_dwHeight, 3u);
    ASSERT_TRUE(dib.LoadDIB(path.c_str()));
    EXPECT_EQ(dib.m_dwHeight, 3u);
    EXPECT_EQ(dib.GetDimensions(), CSize(3, 3));
    ExpectPattern(dib, 3, 3);

    // Stored again, it is the ordinary bottom-up file of the same picture.
    layout.height = 3;
    std::string out = folder.File("bottomup.bmp");
    ASSERT_TRUE(dib.StoreDIB(out.c_str()));
    // Equal bytes mean that the height in the stored header is positive too, not just that the
    // rows were reversed.
    EXPECT_EQ(ReadFile(out), BuildBmp(layout));
}

}  // namespace
