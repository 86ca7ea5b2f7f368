#include "bytes/qlJpegSegments.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// SOI, an APP1 of 4 payload bytes behind two fill bytes, a restart marker, a DQT of one byte,
// then an SOS whose coded data holds a stuffed zero, then EOI.
const std::vector<uint8_t> kStream = {
    0xFF, 0xD8,                                  // 0: SOI
    0xFF, 0xFF, 0xFF, 0xE1, 0x00, 0x06, 1, 2, 3, 4,  // 2: fill, fill, APP1
    0xFF, 0xD3,                                  // 12: RST3
    0xFF, 0xDB, 0x00, 0x03, 9,                   // 14: DQT
    0xFF, 0xDA, 0x00, 0x02,                      // 19: SOS
    0x55, 0xFF, 0x00, 0x66,                      // 23: coded data with a stuffed zero
    0xFF, 0xD9};                                 // 27: EOI

TEST(JpegSegments, StreamScanPassesFillBytesAndStuffedZeros)
{
    size_t at = 0;
    auto next = [&](uint8_t& b) {
        if (at == kStream.size())
            return false;
        b = kStream[at++];
        return true;
    };
    std::vector<uint8_t> seen;
    std::vector<size_t> after;
    while (const uint8_t marker = qlFindJpegMarker(next)) {
        seen.push_back(marker);
        after.push_back(at);
        if (!qlJpegMarkerStandsAlone(marker) && marker != kQlJpegEoi && marker != kQlJpegSos) {
            const size_t length = size_t(kStream[at]) << 8 | kStream[at + 1];
            at += length;
        }
    }
    EXPECT_EQ((std::vector<uint8_t>{0xD8, 0xE1, 0xD3, 0xDB, 0xDA, 0xD9}), seen);
    EXPECT_EQ((std::vector<size_t>{2, 6, 14, 16, 21, 29}), after);
}

TEST(JpegSegments, MarkersThatStandAlone)
{
    for (int m = 0; m < 256; ++m) {
        const bool alone = m == 0x01 || m == 0xD8 || (m >= 0xD0 && m <= 0xD7);
        EXPECT_EQ(alone, qlJpegMarkerStandsAlone(uint8_t(m))) << m;
    }
}

TEST(JpegSegments, BufferSegmentsWholeShortAndTruncated)
{
    // APP0 of length 4 (2 payload bytes), then a DQT that claims 0x10 bytes where 3 remain.
    const std::vector<uint8_t> data = {0xFF, 0xE0, 0x00, 0x04, 7, 8, 0xFF, 0xDB, 0x00, 0x10, 1, 2, 3};
    qlJpegSegment s;
    ASSERT_EQ(qlJpegSegmentRead::kSegment, qlReadJpegSegment(data.data(), data.size(), 0, &s));
    EXPECT_EQ(0xE0, s.marker);
    EXPECT_EQ(0u, s.start);
    EXPECT_EQ(6u, s.next);

    ASSERT_EQ(qlJpegSegmentRead::kTruncated, qlReadJpegSegment(data.data(), data.size(), s.next, &s));
    EXPECT_EQ(0xDB, s.marker);
    EXPECT_EQ(6u + 2 + 0x10, s.next);

    struct Case {
        std::vector<uint8_t> bytes;
        size_t at;
        qlJpegSegmentRead read;
    };
    const Case cases[] = {
        {{0xFF, 0xE1, 0x00}, 0, qlJpegSegmentRead::kNoLength},
        {{0xFF, 0xE1}, 0, qlJpegSegmentRead::kNoLength},
        {{0xFF}, 0, qlJpegSegmentRead::kNoMarker},
        {{0x12, 0xE1, 0x00, 0x02}, 0, qlJpegSegmentRead::kNoMarker},
        {{0xFF, 0xE1, 0x00, 0x02}, 4, qlJpegSegmentRead::kNoMarker},
        {{0xFF, 0xE1, 0x00, 0x02}, 9, qlJpegSegmentRead::kNoMarker},
        {{0xFF, 0xE1, 0x00, 0x02}, 0, qlJpegSegmentRead::kSegment},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.read, qlReadJpegSegment(c.bytes.data(), c.bytes.size(), c.at, &s)) << c.bytes.size() << " " << c.at;
}

}  // namespace
