// Conversions, rotation, tone curves and histograms: which library function each call reaches,
// what it is handed, and the statuses of the library's own checks.
#include <array>

#include "RoutingFixture.h"

namespace {

using ihltest::kSecondLineModel;
using ihltest::Routing;

using ConvertFn = int32_t (*)(uintptr_t, qllStream*, qllStream*, int32_t, int32_t, uint8_t, const uint8_t*,
                              const uint16_t*, qllStream*);
using RotateFn = int32_t (*)(qllStream*, uint8_t, int16_t, qllStream*);
using SplineFn = int32_t (*)(uint32_t, uint16_t, const void*, uint16_t, uint16_t, uint16_t*);
using PosFn = int32_t (*)(uint16_t, uint16_t*);
using HistogramFn = int32_t (*)(qllStream*, uint8_t, uint32_t, const qlSize*, const qlRect*, uint16_t, uint32_t*,
                                uint32_t*, uint32_t*, uint32_t*);

// A packed run ended by id 0, as IHL_Convert takes its properties.
std::vector<uint8_t> run(ihltest::PropertyRun records)
{
    std::vector<uint8_t> bytes = records.Bytes();
    // The six zero bytes form the closing record with id 0, so callers pass just the records they
    // care about.
    bytes.resize(bytes.size() + 6, 0);
    return bytes;
}

std::vector<uintptr_t> listIds(const ihltest::Double& d, const char* function)
{
    // The double logs the ids of a property list under the function's name with ":list" appended,
    // apart from the plain arguments.
    return d.Arguments((std::string(function) + ":list").c_str());
}

bool holds(const std::vector<uintptr_t>& ids, uintptr_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Adds nothing to Routing; it only gives these tests a suite name of their own. The base supplies
// the doubles of both camera lines, the streams and the handles.
class ConversionRouting : public Routing {};

TEST_F(ConversionRouting, ConvertWithoutImageNeedsSizeAndSamplingForJfif)
{
    auto convert = fn<ConvertFn>("IHL_Convert");
    const uint32_t size[2] = {640, 480};
    const std::vector<uint8_t> sizeOnly = run(ihltest::PropertyRun().Add(IHL_PROP_IMAGE_SIZE, size));
    // With image handle 0 nothing but the properties can supply size and sampling. A size alone is
    // refused in the same way as no properties at all.
    EXPECT_EQ(convert(0, newStream(), nullptr, 0, 0, 2, sizeOnly.data(), nullptr, newStream()), IHL_ERR_BAD_ARGUMENT);
    EXPECT_EQ(convert(0, newStream(), nullptr, 0, 0, 2, nullptr, nullptr, newStream()), IHL_ERR_BAD_ARGUMENT);
    // The sampling is missing here too, yet the answer is the null pointer status, so the missing
    // output stream takes precedence over incomplete properties.
    EXPECT_EQ(convert(0, newStream(), nullptr, 0, 0, 2, sizeOnly.data(), nullptr, nullptr), IHL_ERR_NULL_POINTER);

    const uint16_t sampling = 1;
    const std::vector<uint8_t> withSampling =
        run(ihltest::PropertyRun().Add(IHL_PROP_IMAGE_SIZE, size).Add(9, sampling));
    ASSERT_EQ(convert(0, newStream(), nullptr, 0, 0, 2, withSampling.data(), nullptr, newStream()), 0);
    // Width, height and sampling are looked up by their position in the develop call, so a change
    // to the order of its parameters must be followed here.
    const std::vector<uintptr_t> jfif = develop.Arguments("QLDevelopEncodeJFIF");
    ASSERT_EQ(jfif.size(), 8u);
    EXPECT_EQ(jfif[1], 640u);
    EXPECT_EQ(jfif[2], 480u);
    EXPECT_EQ(jfif[6], 1u) << "the sampling of record 9";
    // The same complete properties do not help output kind 6, which is refused when there is no
    // image.
    EXPECT_EQ(convert(0, newStream(), nullptr, 0, 0, 6, withSampling.data(), nullptr, newStream()),
              IHL_ERR_NOT_SUPPORTED);
}

TEST_F(ConversionRouting, ConvertByOutputKindWithTheSourcesRecordsLessTheLeftOut)
{
    ihltest::ParseAnswer answer = ihltest::ParseAnswer::Camera(IHL_KIND_CAMERA_JPEG, 640, 480, "Orvan Lumo 310");
    // The contents of these records stay zero because the test looks at which ids are handed on
    // and not at their values.
    const std::array<uint8_t, 6> rotation{};
    const std::array<uint8_t, 8> profile{};
    const uint16_t sampling = 2;
    answer.streams[1].Add(IHL_PROP_ROTATION, rotation).Add(262, profile).Add(9, sampling);
    const uintptr_t image = open(IHL_KIND_CAMERA_JPEG, 0, "", answer);
    auto convert = fn<ConvertFn>("IHL_Convert");

    // The list ends with 0. It names 262 on purpose, to show that asking for the profile to be
    // left out has no effect.
    const uint16_t leaveOut[] = {7, 262, 0};
    ASSERT_EQ(convert(image, newStream(), nullptr, 160, 120, 3, nullptr, leaveOut, newStream()), 0);
    // Copied before the next conversion, because later calls to the same function replace what the
    // double reports.
    std::vector<uintptr_t> ids = listIds(develop, "QLDevelopConvertToExifTiffeX2");
    EXPECT_FALSE(holds(ids, 7)) << "left out";
    EXPECT_TRUE(holds(ids, 262)) << "the profile is never left out";
    EXPECT_FALSE(holds(ids, 9)) << "a TIFF takes no sampling record";
    EXPECT_TRUE(holds(ids, IHL_PROP_THUMBNAIL_SIZE)) << "the thumbnail's size is added";
    const std::vector<uintptr_t> tiff = develop.Arguments("QLDevelopConvertToExifTiffeX2");
    // Argument 2 is the output kind, here 3. Kind 9 further down goes through the same function
    // and is told apart by this argument alone.
    EXPECT_EQ(tiff.at(2), 3u);
    EXPECT_EQ(tiff.at(12), 1u) << "the handle flag";

    ASSERT_EQ(convert(image, newStream(), nullptr, 0, 0, 9, nullptr, nullptr, newStream()), 0);
    EXPECT_EQ(develop.Arguments("QLDevelopConvertToExifTiffeX2").at(2), 9u);

    ASSERT_EQ(convert(image, newStream(), nullptr, 0, 0, 5, nullptr, nullptr, newStream()), 0);
    // Record 9, the sampling, was dropped for the TIFF above but has to survive in this JPEG
    // output.
    EXPECT_TRUE(holds(listIds(develop, "QLDevelopConvertToDCFForYB"), 9));
    // streams[0] is the source file, because open() ran before any other stream was made in this
    // test.
    EXPECT_EQ(develop.Arguments("QLDevelopConvertToDCFForYB").at(14), reinterpret_cast<uintptr_t>(streams[0]->get()))
        << "the image's own file goes along";
}

// The extended conversion hands a file to the second line on its model name alone.
TEST_F(ConversionRouting, TheExtendedConversionParsesByItsOwnLineRule)
{
    using ConvertExFn = int32_t (*)(uintptr_t, qllStream*, const int32_t*, qllStream*, const int32_t*, uint8_t,
                                    qlRuntimeTypeProperty* const*, const uint16_t*, qllStream*);
    const ihltest::ParseAnswer answer = ihltest::ParseAnswer::Camera(IHL_KIND_CAMERA_JPEG, 640, 480, "Orvan Veyra X");
    // Both parse libraries get the same answer, so the result does not depend on which one is
    // asked. The call counts show which one was.
    answer.ScriptInto(parse);
    answer.ScriptInto(parseB);
    // The counts are compared as differences, so parse calls made earlier in the test do not
    // matter.
    const uint32_t before = parseB.CallCount("QLParseThumbnailFileStreamEx2");
    // The plain conversion must leave the second line's parse count unchanged, although it goes on
    // to write through the second line's develop library.
    ASSERT_EQ(fn<ConvertFn>("IHL_Convert")(openBytes({0xFF, 0xD8, 0xFF, 0xE1, 0, 8}), newStream(), nullptr, 0, 0, 3,
                                           nullptr, nullptr, newStream()),
              0);
    EXPECT_EQ(parseB.CallCount("QLParseThumbnailFileStreamEx2"), before) << "the first line keeps a model id of 0";
    const int32_t size[2] = {640, 480};
    ASSERT_EQ(fn<ConvertExFn>("IHL_ConvertEx")(openBytes({0xFF, 0xD8, 0xFF, 0xE1, 0, 8}), newStream(), size, nullptr,
                                               size, 3, nullptr, nullptr, newStream()),
              0);
    EXPECT_EQ(parseB.CallCount("QLParseThumbnailFileStreamEx2"), before + 1);
    // The count of 2 covers both conversions, so the choice of parse library and the choice of
    // develop library are separate decisions.
    EXPECT_EQ(developB.CallCount("QLDevelopConvertToExifTiffeX2"), 2u) << "both write through the second line";
}

TEST_F(ConversionRouting, RotationByKindAndTheRotationTest)
{
    auto rotate = fn<RotateFn>("IHL_RotateImage");
    EXPECT_EQ(rotate(newStream(), IHL_KIND_BMP, 1, newStream()), 0);
    EXPECT_EQ(develop.CallCount("QLDevelopRotateBMP"), 1u);
    EXPECT_EQ(rotate(newStream(), IHL_KIND_PIXELS, 1, newStream()), 0);
    EXPECT_EQ(develop.CallCount("QLDevelopRotateImage"), 1u);
    // A missing source is reported before any library is called for it.
    EXPECT_EQ(rotate(nullptr, IHL_KIND_BMP, 1, newStream()), IHL_ERR_NULL_POINTER);

    // A maker JPEG of 4:2:2 sampling turns only when its width divides into 16-pixel blocks.
    for (uint16_t width : {uint16_t{640}, uint16_t{650}}) {
        ihltest::ParseAnswer answer = ihltest::ParseAnswer::Camera(IHL_KIND_JPEG, width, 480, "Orvan Lumo 310");
        std::array<uint8_t, 10> maker{};
        // Copies "Orvan" with its NUL, 6 bytes at offset 4, which fills the 10-byte record
        // exactly.
        std::memcpy(maker.data() + 4, "Orvan", 6);
        answer.streams[2].Add(IHL_PROP_MAKER, maker);
        // Scripted again on each pass because the answer carries the width under test.
        answer.ScriptInto(parse);
        const uint8_t info[10] = {0, 0, 0, 0, 0, 0, 0, 0, 2, 0};
        parse.SetBlob("jpegInfoEx", info, sizeof info);
        ihltest::Stream source(*ihl, {0xFF, 0xD8, 0xFF, 0xE1, 0, 8});
        // 640 is 40 blocks of 16 pixels. 650 leaves 10 pixels over, so the turn is refused.
        const int32_t expected = width == 640 ? 0 : IHL_ERR_NOT_SUPPORTED;
        EXPECT_EQ(rotate(source.get(), IHL_KIND_JPEG, 1, newStream()), expected) << width;
    }
    // Two JPEG rotations were asked for and one reached the library, so the refused width was
    // stopped before the call.
    EXPECT_EQ(develop.CallCount("QLDevelopRotateJPEG"), 1u);
}

TEST_F(ConversionRouting, SplineTablesByModel)
{
    auto spline = fn<SplineFn>("IHL_GetSplineArray");
    uint16_t table[4096];
    // Points are x and y pairs, so this is 3 points: the two ends and one between them. Model
    // 0x80000168 refuses that curve but accepts the one with three inner points below.
    const uint16_t oneInner[] = {0, 0, 1024, 900, 4095, 4095};
    EXPECT_EQ(spline(0x80000168, 3, oneInner, 4096, 4095, table), 0x5000060);
    const uint16_t threeInner[] = {0, 0, 1024, 900, 2048, 2000, 3000, 3100, 4095, 4095};
    EXPECT_EQ(spline(0x80000168, 5, threeInner, 4096, 4095, table), 0);
    // One call after two requests: the short curve was refused without reaching the library.
    EXPECT_EQ(developB.CallCount("QLDevelopGetSplineArray"), 1u);
    // Another second-line model takes the Ex function instead, so the model id picks the function
    // as well as the library.
    EXPECT_EQ(spline(0x80000002, 5, threeInner, 4096, 4095, table), 0);
    EXPECT_EQ(developB.CallCount("QLDevelopGetSplineArrayEx"), 1u);
    EXPECT_EQ(spline(0x01380000, 5, threeInner, 4096, 4095, table), 0);
    EXPECT_EQ(develop.CallCount("QLDevelopGetSplineArrayEx"), 1u);
    // Argument 1 is the number of points and not the number of values: 5 for the 10 values in the
    // array.
    EXPECT_EQ(develop.Arguments("QLDevelopGetSplineArrayEx").at(1), 5u);
    EXPECT_EQ(spline(0x01380000, 5, threeInner, 4096, 4095, nullptr), IHL_ERR_NULL_POINTER);

    uint16_t position = 0;
    EXPECT_EQ(fn<PosFn>("IHL_NormalPosToLogPos")(100, &position), 0);
    EXPECT_EQ(developB.CallCount("QLDevelopNomalPosToLogPos"), 1u) << "the second line's conversion serves both";
    EXPECT_EQ(develop.CallCount("QLDevelopNomalPosToLogPos"), 0u);
    EXPECT_EQ(fn<PosFn>("IHL_LogPosToNormalPos")(100, nullptr), IHL_ERR_NULL_POINTER);
}

TEST_F(ConversionRouting, HistogramsOfAWhiteImage)
{
    auto histogram = fn<HistogramFn>("IHL_GetHistgramData");
    // Two by two pixels of three bytes make 12 bytes, all 255, so each histogram has its whole
    // count of 4 in the last bin.
    ihltest::Stream pixels(*ihl, std::vector<uint8_t>(2 * 2 * 3, 255));
    const qlSize size{2, 2};
    std::array<uint32_t, 256> luminance{}, red{}, green{}, blue{};
    // The mask 0x1111 asks for all four histograms at once. The later calls with 0x1 ask for
    // luminance alone and may pass null for the other three.
    ASSERT_EQ(histogram(pixels.get(), 4, 0x1111, &size, nullptr, 0, luminance.data(), red.data(), green.data(),
                        blue.data()),
              0);
    EXPECT_EQ(luminance[255], 4u);
    EXPECT_EQ(red[255], 4u);
    EXPECT_EQ(blue[0], 0u);
    ASSERT_EQ(histogram(pixels.get(), 4, 0x1, &size, nullptr, 1, luminance.data(), nullptr, nullptr, nullptr), 0);
    // The same 4 pixels, now scaled: with the mode argument at 1 the bin that held 4 holds 19200.
    EXPECT_EQ(luminance[255], 19200u);

    // The third field is 0, and the rectangle is refused although the other arguments match a call
    // that succeeded.
    const qlRect lastColumn{1, 1, 0, 1};
    EXPECT_EQ(histogram(pixels.get(), 4, 0x1, &size, &lastColumn, 0, luminance.data(), nullptr, nullptr, nullptr),
              IHL_ERR_BAD_ARGUMENT);
    // Bit 0x10 asks for a histogram whose array is null, so the call fails. A null array is
    // accepted only where its bit is clear.
    EXPECT_EQ(histogram(pixels.get(), 4, 0x10, &size, nullptr, 0, nullptr, nullptr, nullptr, nullptr),
              IHL_ERR_NULL_POINTER);
    EXPECT_EQ(histogram(pixels.get(), 2, 0x1, &size, nullptr, 0, luminance.data(), nullptr, nullptr, nullptr), 1);

    // Nine bytes hold the first row of 6 and half of the second, so reading the second row comes
    // up short.
    ihltest::Stream shortRows(*ihl, std::vector<uint8_t>(9, 255));
    EXPECT_EQ(histogram(shortRows.get(), 4, 0x1, &size, nullptr, 0, luminance.data(), nullptr, nullptr, nullptr),
              167);
}

}  // namespace
