// The white-balance integration of the 110, 111 and 112 cameras over small uniform planes whose
// cells are worked out by hand from the coded matrix: the level of a cell, its point, its block,
// its zone and the band around the locus.
#include <gtest/gtest.h>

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

}  // namespace p02_awb_integration_test
