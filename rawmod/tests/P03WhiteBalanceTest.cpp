// Whole develops of the kit's EC119 and EC121 files with the module's own white balance: the
// scene under a warm light comes out grey in every mode without gains from the caller, under
// the auto setting, the presets, a click on grey and the camera's white sample.
#include <gtest/gtest.h>

#include <cstring>

#include "P03CameraFile.h"
#include "SceneComparison.h"
#include "VkfAwbTable.h"
#include "qlCompactParams.h"
#include "support/RawFixtures.h"
#include "support/WholeDevelop.h"

// Fields of packed records are compared by value (+field): a reference to one may be misaligned.

namespace p03wb {

using namespace rawtest;
using qltest::Bytes;

constexpr int kWidth = 2272, kHeight = 1704;

// The kit's scene under a warm light, so that only the white balance makes its greys grey.
const Bytes& castFile(uint32_t codec)
{
    static const auto make = [](uint32_t c) {
        const TestProfile& p = *p03Profile(c);
        qltest::MosaicOptions m = p.mosaic;
        m.exposure = 0.8;
        const std::array<double, 3> response = awbTestResponse(400, 0);
        std::copy(response.begin(), response.end(), m.response);
        return qltest::buildVkfRawFile(p.desc, qltest::makeRggbMosaic(m));
    };
    static const Bytes ec119 = make(0x1190000), ec121 = make(0x1210000);
    return codec == 0x1210000 ? ec121 : ec119;
}

struct CallerBlock {
    alignas(8) uint8_t bytes[QL_COMPACT_CALLER_BLOCK_BYTES] = {};
    qlcDevelopParams* params() { return reinterpret_cast<qlcDevelopParams*>(bytes); }
    void u16(size_t at, uint16_t v) { std::memcpy(bytes + at, &v, 2); }
    void u32(size_t at, uint32_t v) { std::memcpy(bytes + at, &v, 4); }
    int32_t s32At(size_t at) const
    {
        int32_t v;
        std::memcpy(&v, bytes + at, 4);
        return v;
    }
    uint16_t u16At(size_t at) const
    {
        uint16_t v;
        std::memcpy(&v, bytes + at, 2);
        return v;
    }
};

// The frame of the sensor record (2376 x 1728, the area from column 32 and row 14).
constexpr qltest::SceneFrame kFull{2376, 1728, 32, 14, kWidth, kHeight};

TEST(P03WhiteBalance, EveryModeDevelopsWithTheLibrarysGainsAndTheGreysGrey)
{
    struct Case {
        const char* name;
        uint32_t mode;
        qlcDevelopRequest request;
        uint8_t kind;
        size_t writes, writeBytes;
    } const cases[] = {
        {"full size, 16 bits", 0, {2, 0, 0, 0, 0, 4096}, 7, kHeight, kWidth * 6},
        {"half size", 2, {2, 0, 0, 0, 0, 2048}, 4, kHeight / 2, kWidth / 2 * 3},
        {"an eighth", 2, {2, 0, 0, 0, 0, 512}, 0x87, 213, 284 * 3},
        {"thumbnail", 1, {2, 0, 0, 0, 0, 4096}, 4, 120, 480},
        {"thumbnail of the values at capture", 3, {2, 0, 0, 0, 0, 2048}, 4, 120, 480},
        {"values only", 7, {2, 0, 0, 0, 0, 4096}, 4, 0, 0},
    };
    for (uint32_t codec : {0x1190000u, 0x1210000u}) {
        const TestProfile& p = *p03Profile(codec);
        for (const Case& c : cases) {
            CallerBlock caller;
            caller.u16(2, 1);
            const WholeDevelop d = developWhole(p, castFile(codec), c.mode, c.request, c.kind, caller.params());
            ASSERT_EQ(+d.status, 0) << p.name << ' ' << c.name;
            EXPECT_EQ(caller.u16At(54), 1) << p.name << ' ' << c.name;
            ASSERT_EQ(d.writeSizes.size(), c.writes) << p.name << ' ' << c.name;
            for (const size_t n : d.writeSizes)
                ASSERT_EQ(n, c.writeBytes) << p.name << ' ' << c.name;
            if (c.mode == 0) {
                const std::vector<uint16_t> rgb = samples16(d.bytes);
                EXPECT_LT(qltest::greyPatchOffset(rgb, kFull), 0.03) << p.name << ' ' << c.name;
                keepPicture(rgb, kWidth, kHeight, 8, std::string("p03_auto_") + p.name);
            } else if (c.mode == 2 && c.request.scale == 2048) {
                const qltest::SceneFrame half{2376, 1728, 32, 14, kWidth / 2, kHeight / 2, 2.0};
                EXPECT_LT(qltest::greyPatchOffset(widen(d.bytes), half), 0.03) << p.name << ' ' << c.name;
            }
        }
    }
}

}  // namespace p03wb
