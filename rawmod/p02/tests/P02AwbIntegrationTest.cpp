// The white-balance integration of the 110, 111 and 112 cameras over small uniform planes whose
// cells are worked out by hand from the coded matrix: the level of a cell, its point, its block,
// its zone and the band around the locus.
#include <gtest/gtest.h>

#include <string>

#include "qlP02AwbIntegration.h"
#include "qlRawModStatus.h"
#include "support/RawFixtures.h"

namespace p02_awb_integration_test {

using rawtest::BytesStream;

constexpr uint32_t kWidth = 64, kHeight = 16;

// A plane whose pixels of AWB channel c (table {1, 0, 3, 2} by column and row parity) are v[c].
qltest::Bytes Plane(const uint16_t v[4])
{
    static constexpr int kChannel[4] = {1, 0, 3, 2};
    qltest::Bytes b;
    for (uint32_t r = 0; r < kHeight; ++r)
        for (uint32_t c = 0; c < kWidth; ++c) {
            const uint16_t s = v[kChannel[(c & 1) + 2 * (r & 1)]];
            b.push_back(uint8_t(s));
            b.push_back(uint8_t(s >> 8));
        }
    return b;
}

// 8 x 8 blocks over the left 32 columns and 16 rows: four cells a block. A flat locus at 0
// with a band of +-200, eight zones of 256 from -1024.
p02::AwbIntegSettings Settings()
{
    p02::AwbIntegSettings s;
    const uint16_t rows[4] = {0x0110, 0x1001, 0x3030, 0x0303};
    p02::AwbMatrixCodes(rows, s.matrix);
    s.blockWidthCode = 7;
    s.blockRowsCode = 1;
    s.x1 = 32;
    s.y1 = 16;
    const int16_t breaks[5] = {-1024, -512, 0, 512, 1024};
    for (int k = 0; k < 5; ++k)
        s.breaks[k] = breaks[k];
    for (int z = 0; z < 9; ++z)
        s.zoneBounds[z] = int16_t(-1024 + 256 * z);
    s.locusUpper = 200;
    s.locusLower = -200;
    return s;
}

TEST(P02AwbIntegration, CellsGoToTheirBlockAndZoneByTheirLevelAndPoint)
{
    struct Case {
        const char* what;
        uint16_t v[4];
        void (*change)(p02::AwbIntegSettings&);
        uint32_t average;     // of channel 1 in every cell
        int zone;             // -1: none
        int32_t x, y, level;  // of each cell
    };
    // Grey 500: k = 250, 250, 1000, 1000, level 625 - 40, point (0, 0).
    // Channel 1 at 600, the rest 400: k = 250, 200, 1000, 800, level 563 - 40 = 523, m = 8,
    // point ((1000 - 800) 8 >> 2, (250 - 200) 8 >> 2) = (400, 100).
    // All at 1023: the level stops at 1023, 983 after the offset, above the zones' 768.
    const Case cases[] = {
        {"grey", {500, 500, 500, 500}, [](p02::AwbIntegSettings&) {}, 500, 4, 0, 0, 585},
        {"warm", {400, 600, 400, 400}, [](p02::AwbIntegSettings&) {}, 600, 5, 400, 100, 523},
        {"bright", {1023, 1023, 1023, 1023}, [](p02::AwbIntegSettings&) {}, 1023, -1, 0, 0, 983},
        {"band edge is out", {400, 600, 400, 400}, [](p02::AwbIntegSettings& s) { s.locusUpper = 100; }, 600, -1, 0,
         0, 0},
        {"just inside", {400, 600, 400, 400}, [](p02::AwbIntegSettings& s) { s.locusUpper = 101; }, 600, 5, 400,
         100, 523},
        {"on a bound: higher zone", {400, 600, 400, 400}, [](p02::AwbIntegSettings& s) { s.zoneBounds[5] = 400; },
         600, 5, 400, 100, 523},
        {"below a bound", {400, 600, 400, 400}, [](p02::AwbIntegSettings& s) { s.zoneBounds[5] = 401; }, 600, 4,
         400, 100, 523},
        {"at b4: no segment", {400, 600, 400, 400}, [](p02::AwbIntegSettings& s) {
             s.breaks[3] = 300;
             s.breaks[4] = 400;
         }, 600, -1, 0,
         0, 0},
        {"locus raised past the point", {400, 600, 400, 400},
         [](p02::AwbIntegSettings& s) { s.intercepts[2] = 301; }, 600, -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qltest::Bytes plane = Plane(c.v);
        BytesStream stream(plane);
        p02::AwbIntegSettings s = Settings();
        c.change(s);
        p02::AwbModeStats stats;
        ASSERT_EQ(p02::AwbIntegratePlane(stream.stream, kWidth, kHeight, &s, &stats, 1), 0);
        for (int b = 0; b < 64; ++b) {
            const bool used = b % 8 < 4 && b / 8 < 2;
            EXPECT_EQ(stats.blocks[b].counts[2], used ? 4u : 0u) << "block " << b;
            EXPECT_EQ(stats.blocks[b].sums[1], used ? 4 * c.average : 0u) << "block " << b;
        }
        for (int z = 0; z < 8; ++z) {
            const p02::AwbZoneStats& zone = stats.zones[z];
            const uint32_t n = z == c.zone ? 32 : 0;
            EXPECT_EQ(zone.count, n) << "zone " << z;
            if (z != c.zone)
                continue;
            EXPECT_EQ(zone.sumX, int32_t(n) * c.x);
            EXPECT_EQ(zone.sumY, int32_t(n) * c.y);
            EXPECT_EQ(zone.levelSum, double(n) * c.level);
            EXPECT_EQ(zone.sums[1], n * c.average);
        }
    }
}

TEST(P02AwbIntegration, RefusesRowMasksEmptyBlocksAndBlocksPastTheGrid)
{
    const uint16_t grey[4] = {500, 500, 500, 500};
    const qltest::Bytes plane = Plane(grey);
    const struct {
        const char* what;
        void (*change)(p02::AwbIntegSettings&);
    } cases[] = {
        {"three rows", [](p02::AwbIntegSettings& s) { s.usedRows = 7; }},
        {"one row", [](p02::AwbIntegSettings& s) { s.usedRows = 1; }},
        {"no block width", [](p02::AwbIntegSettings& s) { s.blockWidthCode = 2; }},
        {"sixteen columns of blocks", [](p02::AwbIntegSettings& s) {
             s.blockWidthCode = 3;
             s.x1 = 64;
         }},
    };
    for (const auto& c : cases) {
        BytesStream stream(plane);
        p02::AwbIntegSettings s = Settings();
        c.change(s);
        p02::AwbModeStats stats;
        EXPECT_EQ(p02::AwbIntegratePlane(stream.stream, kWidth, kHeight, &s, &stats, 1), QL_RAW_BAD_SETTING)
            << c.what;
    }
}

// A plane whose samples change from pixel to pixel, so that its cells fall in many blocks and
// zones and on both sides of the band.
qltest::Bytes VariedPlane()
{
    qltest::Bytes b;
    for (uint32_t r = 0; r < kHeight; ++r)
        for (uint32_t c = 0; c < kWidth; ++c) {
            const uint16_t s = uint16_t(300 + (r * 37 + c * 53 + (r * c) % 11 * 29) % 500);
            b.push_back(uint8_t(s));
            b.push_back(uint8_t(s >> 8));
        }
    return b;
}

void ExpectSameStats(const p02::AwbModeStats& got, const p02::AwbModeStats& want, const char* what)
{
    for (int b = 0; b < 64; ++b)
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(got.blocks[b].counts[c], want.blocks[b].counts[c]) << what << ", block " << b;
            EXPECT_EQ(got.blocks[b].sums[c], want.blocks[b].sums[c]) << what << ", block " << b;
        }
    for (int z = 0; z < 8; ++z) {
        const p02::AwbZoneStats &g = got.zones[z], &w = want.zones[z];
        EXPECT_EQ(g.count, w.count) << what << ", zone " << z;
        EXPECT_EQ(g.sumX, w.sumX) << what << ", zone " << z;
        EXPECT_EQ(g.sumY, w.sumY) << what << ", zone " << z;
        EXPECT_EQ(g.levelSum, w.levelSum) << what << ", zone " << z;
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(g.sums[c], w.sums[c]) << what << ", zone " << z;
    }
}

// Modes integrated together give each what it gets alone, whether its neighbours share its
// window, grid and matrix (and differ only in the locus, band and zones) or not; and when a
// later mode is refused, the modes before it are complete, the refused one empty and those after
// it as they were.
TEST(P02AwbIntegration, ModesTogetherGiveWhatEachGetsAlone)
{
    const qltest::Bytes plane = VariedPlane();
    p02::AwbIntegSettings s[4] = {Settings(), Settings(), Settings(), Settings()};
    s[1].locusUpper = 90;
    s[1].originX = 1;
    for (int z = 0; z < 9; ++z)
        s[1].zoneBounds[z] = int16_t(-1000 + 240 * z);
    s[2].x0 = 8;
    s[2].channelOffsets[1] = 30;
    s[3].intercepts[1] = 40;
    s[3].locusLower = -60;
    p02::AwbModeStats alone[4];
    for (int k = 0; k < 4; ++k) {
        BytesStream stream(plane);
        ASSERT_EQ(p02::AwbIntegratePlane(stream.stream, kWidth, kHeight, &s[k], &alone[k], 1), 0) << k;
    }
    uint32_t zoned = 0;
    for (const p02::AwbZoneStats& z : alone[0].zones)
        zoned += z.count;
    ASSERT_GT(zoned, 0u) << "the plane should reach the zones";
    ASSERT_LT(zoned, 64u) << "and leave some cells out of them";
    {
        BytesStream stream(plane);
        p02::AwbModeStats together[4];
        ASSERT_EQ(p02::AwbIntegratePlane(stream.stream, kWidth, kHeight, s, together, 4), 0);
        for (int k = 0; k < 4; ++k)
            ExpectSameStats(together[k], alone[k], ("mode " + std::to_string(k)).c_str());
    }
    {
        p02::AwbIntegSettings refused[4] = {s[0], s[1], s[2], s[3]};
        refused[2].usedRows = 1;
        BytesStream stream(plane);
        p02::AwbModeStats together[4];
        together[3].blocks[5].counts[1] = 77;
        together[3].zones[2].levelSum = 1.5;
        EXPECT_EQ(p02::AwbIntegratePlane(stream.stream, kWidth, kHeight, refused, together, 4), QL_RAW_BAD_SETTING);
        ExpectSameStats(together[0], alone[0], "before the refused mode");
        ExpectSameStats(together[1], alone[1], "before the refused mode, alike");
        ExpectSameStats(together[2], p02::AwbModeStats{}, "the refused mode");
        EXPECT_EQ(together[3].blocks[5].counts[1], 77u);
        EXPECT_EQ(together[3].zones[2].levelSum, 1.5);
    }
}

}  // namespace p02_awb_integration_test
