// The tone-curve exports, the size queries and the fixed answers, through the bundle.
#include <gtest/gtest.h>

#include <vector>

#include "CameraFiles.h"
#include "FolderSuite.h"
#include "PlugInFolder.h"
#include "RawFixtures.h"
#include "tonecurve/qlToneCurve.h"

namespace devtest {
namespace {

class Queries : public FolderSuite<Queries> {};

TEST_F(Queries, AxisConversions)
{
    auto toLog = s_folder->Function<int32_t (*)(uint16_t, uint16_t*)>("QLDevelopNomalPosToLogPos");
    auto toNormal = s_folder->Function<int32_t (*)(uint16_t, uint16_t*)>("QLDevelopLogPosToNormalPos");
    ASSERT_NE(toLog, nullptr) << "bound under its historical spelling";
    // Starts at a value that no call here should return, so the first zero has to be written by
    // the export.
    uint16_t out = 99;
    for (uint16_t code : {0, 7, 15}) {
        EXPECT_EQ(toLog(code, &out), 0);
        EXPECT_EQ(out, 0);
    }
    EXPECT_EQ(toNormal(0, &out), 0);
    EXPECT_EQ(out, 16);
}

TEST_F(Queries, SplineExCompletesItsEndPoints)
{
    auto spline = s_folder->Function<int32_t (*)(const void*, uint16_t, int16_t*, uint16_t, uint16_t)>(
        "QLDevelopGetSplineArrayEx");
    // An entry that the export leaves unwritten stays -1 and fails the identity check below.
    std::vector<int16_t> table(256, -1);
    // No points at all give the straight line from (0, 0) to (255, 255), so each entry equals its
    // index.
    ASSERT_EQ(spline(nullptr, 0, table.data(), 256, 256), 0);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(table[i], i);
    // Given end points do not move the curve's ends; extra points beyond the list's room are
    // left out.
    std::vector<qlDevT_Point> points = {{0, 200}, {255, 10}};
    // Adds 22 points, x from 20 to 230, which makes 24 with the two ends. They all lie on the
    // identity line, so only the given ends, 200 and 10, could pull the table away from 0 and 255.
    for (uint16_t x = 20; x < 240; x += 10)
        points.push_back({x, x});
    ASSERT_EQ(spline(points.data(), static_cast<uint16_t>(points.size()), table.data(), 256, 256), 0);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[255], 255);
    // Two points at one x give no spline to divide by; the table still stays in range.
    const qlDevT_Point twins[] = {{100, 50}, {100, 200}};
    ASSERT_EQ(spline(twins, 2, table.data(), 256, 256), 0);
    for (int16_t v : table) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 255);
    }
}

TEST_F(Queries, ExtractJpegSize)
{
    auto size = s_folder->Function<int32_t (*)(qllStream*, int32_t*, int32_t*)>("QLDevelopGetExtractJpegSize");
    int32_t w = -1, h = -1;
    // The file has no preview size record, so the answer is the 640 x 480 default.
    MemStream vga(HeapRawFile({.modelId = 0x01310000}));
    EXPECT_EQ(size(vga.get(), &w, &h), 0);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    MemStream big(HeapRawFile({.modelId = 0x01380000, .previewWidth = 1600, .previewHeight = 1200}));
    EXPECT_EQ(size(big.get(), &w, &h), 0);
    EXPECT_EQ(w, 1600);
    EXPECT_EQ(h, 1200);
    // A JPEG is refused, and both outputs are set to zero rather than left at the 1600 x 1200 of
    // the call before.
    MemStream jpeg(qltest::jfifExifJpeg());
    EXPECT_EQ(size(jpeg.get(), &w, &h), 0x05000060);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST_F(Queries, FixedAnswers)
{
    // A nonzero start shows that the export clears the output even though it returns 1.
    int32_t out = 5;
    EXPECT_EQ(s_folder->Function<int32_t (*)(uint32_t, uint32_t, int32_t*)>("QLDevelopGetRAWDevelopFaculties")(
                  0, 0, &out),
              1);
    EXPECT_EQ(out, 0);
    // These four are called through a type without parameters, so the expected answers depend on
    // no stream, handle or buffer.
    EXPECT_EQ(s_folder->Function<int32_t (*)()>("QLDevelopGetThinImageSize")(), 7);
    EXPECT_EQ(s_folder->Function<int32_t (*)()>("QLDevelopGetRAWDevelopParameterInfo")(), 1);
    EXPECT_EQ(s_folder->Function<int32_t (*)()>("QLDevelopReadDevParamFromRAW")(), 1);
    EXPECT_EQ(s_folder->Function<int32_t (*)()>("QLDevelopWriteDevParamToRAW")(), 7);
}

}  // namespace
}  // namespace devtest
