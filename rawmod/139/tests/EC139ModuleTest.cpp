// The EC139 module on the fixture kit's EC139 files: the files it takes and refuses, its develop
// table beside the EC140 one, its graph, and every develop mode with its lines, grey kept grey.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "develop/qlPipelineTable.h"
#include "firstline/qlFirstLinePipeline.h"
#include "module/qlDevelopTable.h"
#include "support/DevelopScene.h"
#include "support/RawFixtures.h"
#include "support/WholeDevelop.h"
#include "SceneComparison.h"
#include "Ec139CameraFile.h"
#include "Ec140DevelopTables.h"
#include "VkfAwbTable.h"
#include "qlEC139Profile.h"

namespace ec139module {

using namespace rawtest;
using qltest::Bytes;

constexpr int kWidth = 2592, kHeight = 1944;

TEST(EC139Module, TakesItsOwnFilesAndRefusesOthersInTheOrderOfItsChecks)
{
    struct Case {
        const char* name;
        void (*change)(qltest::VkfRawLayout&);
        int32_t status;
    };
    const Case cases[] = {
        {"its own file", [](qltest::VkfRawLayout&) {}, 0},
        // The codec comes first, whatever else differs.
        {"an EC140 codec with the EC140 width", [](qltest::VkfRawLayout& s) { s.codecId = 0x1380000; s.imageWidth = 3072; }, 7},
        {"the other EC140 codec", [](qltest::VkfRawLayout& s) { s.codecId = 0x1400000; }, 7},
        {"the EC140 width", [](qltest::VkfRawLayout& s) { s.imageWidth = 3072; }, 45},
        {"the EC140 white sample", [](qltest::VkfRawLayout& s) { s.whiteSampleWidth = 1600; }, 45},
        {"the EC140 sensor record", [](qltest::VkfRawLayout& s) { s.sensor[1] = 3160; }, 7},
    };
    for (const Case& c : cases) {
        qltest::VkfRawLayout desc = ec139FileLayout();
        c.change(desc);
        EXPECT_EQ(createdStatusOf(*ec139Profile(), desc), c.status) << c.name;
    }
}

// The table check runs at the start of every develop: a table of another version is the
// camera's own tuning, taken whatever it holds; the same version must match word for word.
TEST(EC139Module, ADevelopTakesAnotherVersionOfTheTableAsItIs)
{
    const ExpectRefusals refusals;  // the test checks the status of each develop it makes
    struct Case {
        uint16_t version;
        int32_t status;
    } const cases[] = {{1, 7}, {2, 0}};
    for (const Case& c : cases) {
        qltest::VkfRawLayout desc = ec139FileLayout();
        desc.tableWords.push_back({1, c.version});
        desc.tableWords.push_back({4500 / 2, 2});  // another dark curve type
        const Bytes file = qltest::buildVkfRawFile(desc, rawFileOf(*ec139Profile()).plane);
        qlcDevelopParams params{};
        EXPECT_EQ(developWhole(*ec139Profile(), file, 7, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 4, &params).status,
                  c.status)
            << "version " << c.version;
    }
}

// The words in which the EC139 table differs from the EC140 one, by byte offset: EC139, EC140.
struct Difference {
    uint32_t byteOffset;
    uint16_t ec139, ec140;
};
std::vector<Difference> tableDifferences()
{
    std::vector<Difference> d = {
        {22, 0, 384}, {24, 5, 7}, {26, 16, 31}, {60, 8, 5}, {3020, 576, 768}, {3028, 4096, 2048},
        {3048, 480, 440}, {3052, 10, 7}, {3062, 240, 200}, {4550, 95, 105}, {4570, 180, 165}, {4578, 170, 165},
        {4586, 160, 155}, {4666, 200, 190}, {4778, 180, 165}, {4786, 170, 165},
    };
    const uint16_t curve139[] = {5, 11, 10, 14, 14, 21, 8, 33}, curve140[] = {10, 9, 8, 9, 12, 10, 8, 12};
    for (uint32_t i = 0; i < 8; ++i)
        if (curve139[i] != curve140[i])
            d.push_back({3032 + 2 * i, curve139[i], curve140[i]});
    const uint16_t a139[] = {5, 4, 10, 5, 5, 45, 8, 27}, a140[] = {3, 8, 4, 4, 0, 4, 0, 4};
    const uint16_t b139[] = {36, 6, 98, 78, 4, 5, 14}, b140[] = {48, 18, 121, 93, 5, 7, 15};
    for (uint32_t set = 0; set < 16; ++set) {
        const uint32_t at = 74 + 184 * set;
        for (uint32_t i = 0; i < 8; ++i)
            d.push_back({at + 84 + 2 * i, a139[i], a140[i]});
        for (uint32_t i = 0; i < 7; ++i)
            d.push_back({at + 158 + 2 * i, b139[i], b140[i]});
    }
    return d;
}

TEST(EC139Module, ItsTableIsTheEC140TableButForItsIdAndItsOwnWords)
{
    uint16_t ec139[QL_DEVELOP_TABLE_WORDS];
    ASSERT_EQ(qlBuildReferenceTable(qlEC139Profile(), 313, ec139), 0);
    // The EC140 camera's table as the kit writes it from the camera's tuning.
    std::vector<uint16_t> ec140 = ec140KitTable(320).words();
    ec140.resize(QL_DEVELOP_TABLE_WORDS);
    std::map<uint32_t, Difference> differs;
    for (const Difference& d : tableDifferences())
        differs[d.byteOffset / 2] = d;
    EXPECT_EQ(ec139[0], 313);
    for (uint32_t w = 1; w < QL_DEVELOP_TABLE_WORDS; ++w) {
        const auto it = differs.find(w);
        if (it == differs.end()) {
            EXPECT_EQ(ec139[w], ec140[w]) << "byte " << 2 * w;
        } else {
            EXPECT_EQ(ec139[w], it->second.ec139) << "byte " << 2 * w;
            EXPECT_EQ(ec140[w], it->second.ec140) << "byte " << 2 * w;
        }
    }
    // The selectors of the A-filter and vertical low-pass kernels are the same in both.
    EXPECT_EQ(ec139[34], 817);
    EXPECT_EQ(ec139[35], 28);
    EXPECT_EQ(ec139[36], 58);
}

TEST(EC139Module, ItsGraphHasNoAFilterApertureStageAndTheGainTakesFourInputs)
{
    const qlPipelineTable& t = qlFirstLinePipelineWithoutAFilterAperture();
    EXPECT_EQ(t.stages.size(), 38u);
    for (const qlStageEntry& s : t.stages)
        EXPECT_NE(s.kind, 21) << s.className;
    std::vector<qlStageId> inputs;
    for (const qlStageLink& l : t.full)
        EXPECT_NE(l.input, kAAPC);
    for (const qlStageLink& l : t.full)
        if (l.consumer == kYApcGain)
            inputs.push_back(l.input);
    EXPECT_EQ(inputs, (std::vector<qlStageId>{kRamen2YMix, kHAPC, kRAPC, kVAPC}));
}

// Each develop mode writes what the module's geometry gives for the EC139 area of 2592 x 1944:
// whole lines at full size, 324 x 243 at an eighth, the 160 x 120 thumbnail in 120 writes, and
// nothing but the white balance in mode 7.
TEST(EC139Module, EveryDevelopModeWritesItsLines)
{
    struct Case {
        uint32_t mode;
        int32_t scale;
        uint8_t kind;
        size_t writes, writeBytes;
    } const cases[] = {
        {0, 4096, 7, kHeight, kWidth * 6},  {2, 4096, 4, kHeight, kWidth * 3}, {2, 512, 0x87, 243, 324 * 3},
        {1, 4096, 4, 120, 480},             {3, 2048, 4, 120, 480},             {7, 4096, 4, 0, 0},
    };
    const Bytes& file = rawFileOf(*ec139Profile()).bytes;
    for (const Case& c : cases) {
        qlcDevelopParams params{};
        // The full-size frame, in R, G, B order, must show the scene with its greys grey.
        std::optional<ExpectScene> scene;
        if (c.mode == 0 || (c.mode == 2 && c.kind != 0x87))
            scene.emplace(qltest::SceneFrame{kEc139Sensor[1], kEc139Sensor[2], kEc139Sensor[5], kEc139Sensor[6],
                                             kWidth, kHeight},
                          c.kind == 7 ? 2 : 1);
        const WholeDevelop d =
            developWhole(*ec139Profile(), file, c.mode, qlcDevelopRequest{2, 0, 0, 0, 0, uint32_t(c.scale)}, c.kind,
                         &params);
        ASSERT_EQ(d.status, 0) << "mode " << c.mode;
        EXPECT_EQ(d.writeSizes.size(), c.writes) << "mode " << c.mode;
        if (!d.writeSizes.empty())
            EXPECT_EQ(d.writeSizes.front(), c.writeBytes) << "mode " << c.mode;
        EXPECT_EQ(params.wbGiven, 1) << "the module's own white balance, mode " << c.mode;
    }
}

// The kit's scene under lights of the camera's table, developed as shot on auto: the grey
// patches within 3 % of grey.
TEST(EC139Module, AsShotGreyUnderTheTablesLightsComesOutGrey)
{
    const qltest::SceneFrame frame{kEc139Sensor[1], kEc139Sensor[2], kEc139Sensor[5], kEc139Sensor[6], kWidth, kHeight};
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{500, 0}, std::pair{-500, 0}}) {
        qltest::MosaicOptions m = ec139Mosaic();
        const std::array<double, 3> response = awbTestResponse(x, y);
        std::copy(response.begin(), response.end(), m.response);
        const Bytes file = qltest::buildVkfRawFile(ec139FileLayout(), qltest::makeRggbMosaic(m));
        qlcDevelopParams params{};
        const WholeDevelop d = developWhole(*ec139Profile(), file, 0, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 7, &params);
        ASSERT_EQ(d.status, 0);
        const std::vector<uint16_t> rgb = samples16(d.bytes);
        ASSERT_EQ(rgb.size(), size_t(kWidth) * kHeight * 3);
        EXPECT_LT(qltest::greyPatchOffset(rgb, frame), 0.03) << "light (" << x << ", " << y << ")";
    }
}

}  // namespace ec139module
