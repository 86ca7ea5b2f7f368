/*
 * Checks the memory side of CDib: the block that Create lays out, the order of its rows, and who
 * frees it. The tests compare the object's fields with the bytes behind its handle. GetPixel and
 * SetDibHandle leave the block locked, with m_lpbi set, while Create and Initialize leave m_lpbi
 * null. An adopted handle belongs to the object until EmptyDIB gives it up.
 */
#include "dib/CDib.h"

#include <gtest/gtest.h>

#include "dib/tests/DibTestSupport.h"
#include "GlobalMemory.h"

using namespace dibtest;

namespace {

TEST(DibCreate, LaysOutHeaderColourTableAndPaddedRows)
{
    struct Case {
        int bitCount, width, height;
        uint32_t rowBytes;
        int colors;
    };
    // Rows are rounded up to whole 4-byte units: 33 pixels of 1 bit need two units, so 8 bytes.
    // Depths up to 8 bits get a full colour table of 4-byte entries, 2 to the power of the depth.
    const Case cases[] = {
        {24, 3, 2, 12, 0},  // 9 bytes padded to 12
        {24, 4, 1, 12, 0},
        {32, 3, 2, 12, 0},
        {16, 3, 2, 8, 0},
        {8, 3, 2, 4, 256},
        {4, 9, 1, 8, 16},
        {1, 33, 3, 8, 2},
    };
    CDib dib;  // reused: each Create frees the previous block
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bitCount << " bits, width " << c.width);
        ASSERT_TRUE(dib.Create(CSize(c.width, c.height), c.bitCount));
        const uint32_t bits = c.rowBytes * uint32_t(c.height);
        EXPECT_EQ(GlobalSize(dib.m_hDib), 40 + 4 * uint32_t(c.colors) + bits);
        EXPECT_EQ(dib.m_dwBitsSize, bits);
        EXPECT_EQ(dib.m_nBitsOffset, 40 + 4 * c.colors);
        EXPECT_EQ(dib.m_dwWidth, uint32_t(c.width));
        EXPECT_EQ(dib.m_dwHeight, uint32_t(c.height));
        EXPECT_EQ(dib.m_rectPlace, CRect(0, 0, c.width, c.height));
        EXPECT_EQ(dib.m_lpbi, nullptr);

        auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(Block(dib.m_hDib));
        EXPECT_EQ(h->biSize, 40u);
        EXPECT_EQ(h->biWidth, c.width);
        EXPECT_EQ(h->biHeight, c.height);
        EXPECT_EQ(h->biPlanes, 1);
        EXPECT_EQ(h->biBitCount, c.bitCount);
        EXPECT_EQ(h->biCompression, 0u);
        EXPECT_EQ(h->biSizeImage, bits);
        EXPECT_EQ(h->biClrUsed, uint32_t(c.colors));
        EXPECT_EQ(h->biClrImportant, uint32_t(c.colors));
        const unsigned char* rest = Block(dib.m_hDib) + 40;
        // The colour table and the rows, padding included, must start as zeros.
        EXPECT_EQ(std::count(rest, rest + 4 * c.colors + bits, 0), 4 * c.colors + long(bits));
    }
}

TEST(DibCreate, RefusalsLeaveTheObjectEmpty)
{
    CDib dib;
    // The object holds an image first, so the failed Create below has something it must clear.
    ASSERT_TRUE(dib.Create(CSize(3, 2), 24));
    GlobalAllocFailAfter(1);
    EXPECT_FALSE(dib.Create(CSize(3, 2), 24));
    GlobalAllocFailAfter(0);
    EXPECT_EQ(dib.m_hDib, 0u);
    EXPECT_EQ(dib.m_dwWidth, 0u);

    EXPECT_FALSE(dib.Create(CSize(-3, 2), 24));
    // Rows of 210000 bytes times 70000 make 14,700,000,000 bytes.
    EXPECT_FALSE(dib.Create(CSize(70000, 70000), 24)) << "block beyond 32-bit sizes";
    EXPECT_EQ(dib.m_hDib, 0u);
}

TEST(DibPixels, RowsCountFromTheTopAndInitializeKeepsThePadding)
{
    CDib dib;
    ASSERT_TRUE(dib.Create(CSize(3, 2), 24));
    // This pointer is used until the end of the test, so it relies on GetPixel and Initialize
    // leaving the block where it is.
    auto* block = static_cast<unsigned char*>(GlobalLock(dib.m_hDib));
    // The top row is stored second.
    block[40 + 12 + 3 * 2 + 1] = 201;
    block[40 + 0 + 3 * 0 + 2] = 102;
    EXPECT_EQ(dib.GetPixel(2, 0, 1), 201);
    EXPECT_EQ(dib.GetPixel(0, 1, 2), 102);
    EXPECT_EQ(dib.GetPixel(0, 0, 0), 0);
    EXPECT_NE(dib.m_lpbi, nullptr) << "GetPixel leaves the image locked";

    EXPECT_TRUE(dib.Initialize(77));
    EXPECT_EQ(dib.m_lpbi, nullptr);
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(block[40 + 12 * row + i], i < 9 ? 77 : 0) << "row " << row << " byte " << i;
}

TEST(DibOwnership, AdoptedHandlesAreFreedUnlessGivenUp)
{
    CDib maker;
    FillDib(maker, 3, 2, PatternByte);
    const unsigned long adopted = maker.CopyDIB();
    ASSERT_NE(adopted, 0u);
    {
        CDib dib;
        ASSERT_TRUE(dib.Create(CSize(5, 5), 24));  // an own block, freed on adoption
        // The returned size comes from the adopted block, while m_dwWidth stays 0; GetPixel must
        // work without it.
        EXPECT_EQ(dib.SetDibHandle(adopted), CSize(3, 2));
        EXPECT_EQ(dib.m_hDib, adopted);
        EXPECT_EQ(dib.m_dwWidth, 0u) << "sizes wait for a recomputation";
        EXPECT_NE(dib.m_lpbi, nullptr);
        EXPECT_EQ(dib.GetPixel(1, 1, 2), PatternByte(1, 1, 2));
        // Lets go of the handle without freeing it, so the destructor at the end of this scope has
        // nothing to free and the test must do it.
        dib.EmptyDIB();
        EXPECT_EQ(dib.m_hDib, 0u);
        EXPECT_EQ(dib.m_lpbi, nullptr);
    }
    // Still ours, and intact.
    EXPECT_EQ(reinterpret_cast<const BITMAPINFOHEADER*>(Block(adopted))->biWidth, 3);
    GlobalFree(adopted);

    // Without EmptyDIB the destructor frees it (the leak checker watches this one).
    CDib dib;
    dib.SetDibHandle(maker.CopyDIB());
}

}  // namespace
