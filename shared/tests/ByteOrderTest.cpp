#include "bytes/qlByteOrder.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Each field written in each order against the bytes the order's definition gives, then read back.
TEST(ByteOrder, FieldsStandAsTheOrderSaysAndReadBack)
{
    std::array<uint8_t, 7> b{};
    const uint32_t v = 0x12345678;

    qlStoreBE32(b.data() + 1, v);  // an odd address: no alignment is assumed
    EXPECT_EQ((std::array<uint8_t, 7>{0, 0x12, 0x34, 0x56, 0x78, 0, 0}), b);
    EXPECT_EQ(v, qlLoadBE32(b.data() + 1));
    EXPECT_EQ(v, qlLoad32(b.data() + 1, true));

    b.fill(0);
    qlStoreLE32(b.data() + 3, v);
    EXPECT_EQ((std::array<uint8_t, 7>{0, 0, 0, 0x78, 0x56, 0x34, 0x12}), b);
    EXPECT_EQ(v, qlLoadLE32(b.data() + 3));
    EXPECT_EQ(v, qlLoad32(b.data() + 3, false));

    b.fill(0);
    qlStoreBE16(b.data(), 0xA1B2);
    qlStoreLE16(b.data() + 2, 0xA1B2);
    qlStore16(b.data() + 4, 0xC3D4, true);
    EXPECT_EQ((std::array<uint8_t, 7>{0xA1, 0xB2, 0xB2, 0xA1, 0xC3, 0xD4, 0}), b);
    EXPECT_EQ(0xA1B2, qlLoadBE16(b.data()));
    EXPECT_EQ(0xA1B2, qlLoadLE16(b.data() + 2));
    EXPECT_EQ(0xC3A1, qlLoad16(b.data() + 3, false));  // across two fields: A1 then C3

    b.fill(0);
    qlStore32(b.data(), 0xFFFEFDFC, false);
    EXPECT_EQ((std::array<uint8_t, 7>{0xFC, 0xFD, 0xFE, 0xFF, 0, 0, 0}), b);
}

TEST(ByteOrder, HostOrderAndSwapsAgreeWithTheOtherOrders)
{
    const uint8_t b[4] = {0x01, 0x02, 0x03, 0x04};
    const uint32_t host = qlLoadHost32(b);
    EXPECT_EQ(kQlHostIsLittleEndian ? qlLoadLE32(b) : qlLoadBE32(b), host);
    EXPECT_EQ(kQlHostIsLittleEndian ? qlLoadBE32(b) : qlLoadLE32(b), qlSwap32(host));
    EXPECT_EQ(0x0201, qlSwap16(0x0102));

    // Only whole words are reversed; a trailing byte keeps its place.
    uint8_t words[7] = {1, 2, 3, 4, 5, 6, 7};
    qlSwapEach16(words, 7);
    EXPECT_EQ((std::array<uint8_t, 7>{2, 1, 4, 3, 6, 5, 7}), std::to_array(words));
    uint8_t longs[7] = {1, 2, 3, 4, 5, 6, 7};
    qlSwapEach32(longs, 7);
    EXPECT_EQ((std::array<uint8_t, 7>{4, 3, 2, 1, 5, 6, 7}), std::to_array(longs));
}

}  // namespace
