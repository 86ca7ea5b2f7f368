// Full-size develops through the outside RAW editor's framework, here a double installed in the
// program's private frameworks folder.
#include <cstring>

#include "ComponentFixture.h"

namespace {

using ihltest::Component;
using DevelopFn = int32_t (*)(uintptr_t, uint32_t, uint8_t, qlDevT_Dimension*, qllStream*);

class RawEditor : public Component {
protected:
    ihltest::Double framework;
    // The content does not matter, as the double hands out a scripted picture whatever it is
    // given; the length is what a test compares with the size passed to the framework.
    const ihltest::Bytes rawFile = ihltest::Bytes(3000, 0x42);

    void SetUp() override
    {
        // The base set-up comes first because it loads the library and starts the fixture on which
        // the rest depends.
        Component::SetUp();
        framework = ihltest::LibraryFolder::DoubleAt(platform::ApplicationFolder() + "/Frameworks/RDK.framework");
        ASSERT_NE(framework.Reset, nullptr);
        // Call counts are compared with exact numbers below, so calls left over from an earlier
        // test must not be counted.
        framework.Reset();
    }
    // A first-line RAW image of a model its own develop library does not develop at full size.
    uintptr_t rawImage()
    {
        // The 2 x 1 size agrees with the picture that scriptPicture gives the framework.
        ihltest::ParseAnswer answer = ihltest::ParseAnswer::Camera(IHL_KIND_RAW, 2, 1, "Orvan Lumo 310");
        answer.streams[2].Add(IHL_PROP_MODEL_ID, int32_t{0x7FFF0000});
        answer.ScriptInto(parse);
        return openBytes(rawFile);
    }
    // A decoded picture of 2 x 1 pixels of 16-bit samples, rows padded to 16 bytes.
    void scriptPicture()
    {
        // Two pixels of three 16-bit samples take 12 bytes; the two 0xEEEE values fill the row up
        // to 16 and must not reach the output.
        const uint16_t samples[8] = {0x1122, 0x3344, 0x5566, 0x7788, 0x99AA, 0xBBCC, 0xEEEE, 0xEEEE};
        framework.SetValue("width", 2);
        framework.SetValue("height", 1);
        framework.SetValue("type", 2);
        framework.SetValue("rowBytes", 16);
        framework.SetBlob("pixels", samples, sizeof samples);
    }
};

TEST_F(RawEditor, TheDecodedPictureBecomesRowsOfTheRequestedDepthAndOrder)
{
    scriptPicture();
    const uintptr_t image = rawImage();
    qllStream* eight = newStream();
    ASSERT_EQ(fn<DevelopFn>("IHL_Develop")(image, 0, IHL_KIND_PIXELS, nullptr, eight), 0);
    // The first pixel 1122 3344 5566 keeps its high bytes 11 33 55 and is written backwards as 55
    // 33 11; the second becomes BB 99 77. Six bytes in all, so the row padding is gone.
    const ihltest::Bytes expected = {0x55, 0x33, 0x11, 0xBB, 0x99, 0x77};
    EXPECT_EQ(streams.back()->Bytes(), expected) << "high bytes in the reverse order";
    const std::vector<uintptr_t> decode = framework.Arguments("VQXXA_decodeMem");
    ASSERT_EQ(decode.size(), 4u);
    EXPECT_EQ(decode[1], rawFile.size()) << "the whole file";
    EXPECT_EQ(decode[2], 2u) << "the format code of kind 1";
    // The count is taken before the second develop below, which would add a call of its own.
    EXPECT_EQ(framework.CallCount("VQXXA_freeImage"), 1u);

    ASSERT_EQ(fn<DevelopFn>("IHL_Develop")(image, 0, IHL_KIND_PIXELS_16, nullptr, newStream()), 0);
    const ihltest::Bytes sixteen = streams.back()->Bytes();
    // Two pixels of three samples at two bytes each, again without the four padding bytes.
    ASSERT_EQ(sixteen.size(), 12u);
    uint16_t first = 0;
    std::memcpy(&first, sixteen.data(), 2);
    // The third sample of the first pixel now leads, whole and not cut to 8 bits: the order is
    // reversed at this depth too.
    EXPECT_EQ(first, 0x5566);
}

TEST_F(RawEditor, NoPictureIsNotSupportedAndTheFrameworkStillFreesIt)
{
    // scriptPicture is left out on purpose, so the framework has no picture to give.
    const uintptr_t image = rawImage();
    EXPECT_EQ(fn<DevelopFn>("IHL_Develop")(image, 0, IHL_KIND_PIXELS, nullptr, newStream()), IHL_ERR_NOT_SUPPORTED);
    EXPECT_EQ(framework.CallCount("VQXXA_freeImage"), 1u);
    // The picture handed back for freeing is null: the library makes the freeing call whether or
    // not a picture came out.
    EXPECT_EQ(framework.Arguments("VQXXA_freeImage").at(0), 0u);
}

// A stream that takes only half of what it is offered, without a status.
struct HalfTaking {
    qllStream record{};
    static void open(void*, uint16_t, qllStatus* status) { *status = 0; }
    static void close(void*, qllStatus* status) { *status = 0; }
    // The taken length goes back through the same variable that brought the offered one, and the
    // status says success. A caller that looks at the status alone would miss the loss.
    static void write(void*, const void*, uint32_t* length, qllStatus* status)
    {
        *length /= 2;
        *status = 0;
    }
    HalfTaking()
    {
        record.reserved2 = 2;
        record.progressMode = QLL_PROGRESS_NONE;
        record.open = open;
        record.close = close;
        record.write = write;
    }
};

TEST_F(RawEditor, AShortWriteIsAWriteFailure)
{
    scriptPicture();
    HalfTaking out;
    // The picture itself decodes well, so status 40 comes from the stream that took half of the
    // bytes.
    EXPECT_EQ(fn<DevelopFn>("IHL_Develop")(rawImage(), 0, IHL_KIND_PIXELS, nullptr, &out.record), 40);
}

}  // namespace
