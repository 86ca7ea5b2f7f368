// Which line's parse library reads a file, with a scripted library standing for each line.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include "LibraryFolder.h"

namespace {

using ihltest::Double;
using ihltest::LibraryFolder;
using ihltest::ParseAnswer;

constexpr int32_t kNotRecognised = 0x0400002C;

// Runs the library over scripted parse libraries, one for each line. The library remembers across
// objects which line read the last image, so a test has to settle that memory before its call
// counts mean anything.
class LineOrder : public ::testing::Test {
protected:
    LibraryFolder folder{LibraryFolder::ScriptedParse()};
    ihltest::Library* ihl = nullptr;
    Double first, second;

    void SetUp() override
    {
        ASSERT_TRUE(folder.Load());
        ihl = &folder.Ihl();
        ASSERT_EQ(ihl->Start(), 0);
        first = folder.DoubleOf("dbl_parselib");
        second = folder.DoubleOf("dbl_parselibB");
    }
    void TearDown() override { ihl->End(); }

    // Parses a fresh object on the bytes; answers the model id it settled on.
    int32_t parse(const std::vector<uint8_t>& bytes, qllStream* companion = nullptr)
    {
        // Declared before the object is made and destroyed after it is disposed, so the object
        // never outlives its stream.
        ihltest::Stream file(*ihl, bytes);
        uintptr_t handle = 0;
        EXPECT_EQ(ihl->CreateImageObject(file.get(), companion, &handle), 0);
        // 10 bytes are exactly the 6-byte record header and a 4-byte id; the 38 below leave 32 for
        // the name.
        const ihltest::Property modelId = ihltest::ReadProperty(*ihl, handle, IHL_PROP_MODEL_ID, 10);
        lastName = ihltest::ReadProperty(*ihl, handle, IHL_PROP_MODEL_NAME, 38);
        ihl->DisposeImageObject(handle);
        // A failed read becomes -1, which keeps it apart from an id of 0 that was really answered.
        return modelId.status == 0 ? static_cast<int32_t>(modelId.U32(0)) : -1;
    }

    // Parses a first-line camera file, so that the next parse tries the first line first.
    void rememberFirstLine()
    {
        ParseAnswer::Camera(2, 640, 480, "Orvan Lumo 310").ScriptInto(first);
        parse({1});
        // Clears the calls made by this warm-up parse, so the counts a test checks start from
        // zero.
        first.Reset();
        second.Reset();
    }

    ihltest::Property lastName{};
};

// Begins like a JPEG, which is enough for the header check; what it parses as comes from the
// scripts.
const std::vector<uint8_t> kFile = {0xFF, 0xD8, 0xFF, 0xE1, 0, 0};

}  // namespace

// No model id is scripted, so the expected 0x01110000 has to come from the model name.
TEST_F(LineOrder, AFirstLineImageIsReadByTheFirstLineAlone)
{
    rememberFirstLine();
    ParseAnswer::Camera(2, 640, 480, "Orvan Lumo 110").ScriptInto(first);
    EXPECT_EQ(parse(kFile), 0x01110000);
    EXPECT_EQ(first.CallCount("QLParseThumbnailFileStreamEx2"), 1u);
    EXPECT_EQ(second.CallCount("QLParseThumbnailFileStreamEx2"), 0u);
}

TEST_F(LineOrder, ASecondLineModelGoesOnToTheSecondLineAndIsTriedFirstNextTime)
{
    rememberFirstLine();
    ParseAnswer fromFirst = ParseAnswer::Camera(1, 3000, 2000, "Orvan Veyra Pro");
    fromFirst.ScriptInto(first);
    ParseAnswer fromSecond = ParseAnswer::Camera(1, 3000, 2000, "Orvan Veyra Pro");
    // Only the second line's answer carries this id, so reading it back shows whose answer was
    // kept, beyond what the call counts tell.
    fromSecond.streams[2].Add(IHL_PROP_MODEL_ID, int32_t(0x80000001));
    fromSecond.ScriptInto(second);
    EXPECT_EQ(parse(kFile), int32_t(0x80000001));
    EXPECT_EQ(first.CallCount("QLParseThumbnailFileStreamEx2"), 1u);
    EXPECT_EQ(second.CallCount("QLParseThumbnailFileStreamEx2"), 1u);

    // The same file again: the second line is asked first and keeps it.
    EXPECT_EQ(parse(kFile), int32_t(0x80000001));
    EXPECT_EQ(first.CallCount("QLParseThumbnailFileStreamEx2"), 1u);
    EXPECT_EQ(second.CallCount("QLParseThumbnailFileStreamEx2"), 2u);
}

TEST_F(LineOrder, SecondLineFirstHandsFirstLineModelsAndUtilitiesFilesToTheFirstLine)
{
    ParseAnswer veyra = ParseAnswer::Camera(1, 3000, 2000, "Orvan Veyra 2");
    veyra.ScriptInto(first);
    veyra.ScriptInto(second);
    // Settles the memory on the second line: either parse library would report this model, and the
    // call counts are cleared before each case.
    ASSERT_EQ(parse(kFile), 0x01140000);

    struct Case {
        const char* fullViewName;
        const char* viewName;
        // Each case asks the second line exactly once. A 1 here means that the file was then
        // handed to the first line, a 0 that the second line kept it.
        uint32_t firstLineCalls;
        int32_t modelId;
    } cases[] = {
        {"Orvan Lumo 310", "Orvan Lumo 310", 1, 0x01310000},
        {"", "Orvan Utilities 2.0", 1, 0},
        {"Orvan Veyra 10", "Orvan Veyra 10", 0, 0x01668000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewName);
        first.Reset();
        second.Reset();
        ParseAnswer answer = ParseAnswer::Camera(2, 640, 480, c.fullViewName);
        // Camera puts one name in both views; this replaces the name in the plain view alone.
        std::snprintf(answer.view.modelName, sizeof answer.view.modelName, "%s", c.viewName);
        answer.ScriptInto(first);
        answer.ScriptInto(second);
        EXPECT_EQ(parse(kFile), c.modelId);
        EXPECT_EQ(second.CallCount("QLParseThumbnailFileStreamEx2"), 1u);
        EXPECT_EQ(first.CallCount("QLParseThumbnailFileStreamEx2"), c.firstLineCalls);
        // Back to a second-line image, so that every case starts with the second line.
        veyra.ScriptInto(first);
        veyra.ScriptInto(second);
        ASSERT_EQ(parse(kFile), 0x01140000);
    }
}

// The unrecognised status ends the search: the second line gets no call, and neither a model id
// nor a name can be read afterwards.
TEST_F(LineOrder, AFileTheFirstLineDoesNotRecogniseIsNotOfferedToTheSecond)
{
    rememberFirstLine();
    first.SetStatus("QLParseThumbnailFileStreamEx2", kNotRecognised);
    first.SetRecord("jpegInfo", std::array<uint16_t, 4>{320, 240, 3, 0x21});
    EXPECT_EQ(parse(kFile), -1) << "known by its header only";
    EXPECT_EQ(second.CallCount("QLParseThumbnailFileStreamEx2"), 0u);
    EXPECT_EQ(lastName.status, IHL_ERR_NOT_FOUND);
}

TEST_F(LineOrder, AnUnrecognisedCompanionGivesWayToTheMainFile)
{
    rememberFirstLine();
    const std::vector<uint8_t> raw = {'R', 'A', 'W', '!', 1, 2, 3};
    ihltest::Stream thumbnailFile(*ihl, {'T', 'H', 'M', 1});
    // The script names the opening bytes of the main file, which the companion's bytes do not
    // match.
    first.SetBytes("recognise", {'R', 'A', 'W', '!'});
    ParseAnswer::Camera(1, 3000, 2000, "Orvan Lumo 120").ScriptInto(first);
    ihltest::Stream file(*ihl, raw);
    uintptr_t handle = 0;
    ASSERT_EQ(ihl->CreateImageObject(file.get(), thumbnailFile.get(), &handle), 0);
    EXPECT_EQ(ihltest::ReadProperty(*ihl, handle, IHL_PROP_MODEL_ID).U32(0), 0x01120000u);
    // One call for the companion, which fails, and one for the main file, which gives the id.
    EXPECT_EQ(first.CallCount("QLParseThumbnailFileStreamEx2"), 2u);
    // From now on the main file is read first.
    EXPECT_EQ(ihltest::ReadProperty(*ihl, handle, 0x8003).status, 0);
    // The next property needs just one more parse, and its first argument is the main file's
    // stream: the companion is not tried again.
    EXPECT_EQ(first.CallCount("QLParseThumbnailFileStreamEx2"), 3u);
    EXPECT_EQ(first.Arguments("QLParseThumbnailFileStreamEx2").at(0), reinterpret_cast<uintptr_t>(file.get()));
    ihl->DisposeImageObject(handle);
}

// Uses a second folder holding the library alone, next to the fixture's own. The status tells the
// cases apart: IHL_ERR_NOT_BOUND when there is no parse library to ask, IHL_ERR_NOT_FOUND when one
// was asked and had nothing.
TEST_F(LineOrder, MissingLibrariesLeaveTheHeaderCheck)
{
    LibraryFolder bare({"orvanIHL"});
    ASSERT_TRUE(bare.Load());
    ihltest::Library& library = bare.Ihl();
    ASSERT_EQ(library.Start(), 0);
    // Declared after bare and so destroyed before it, which keeps the library's function table in
    // place for the stream's disposal.
    ihltest::Stream file(library, kFile);
    uintptr_t handle = 0;
    ASSERT_EQ(library.CreateImageObject(file.get(), nullptr, &handle), 0);
    // A JPEG by its header, but without a parse library nothing reads its frame.
    EXPECT_EQ(ihltest::ReadProperty(library, handle, IHL_PROP_IMAGE_KIND).status, IHL_ERR_NOT_BOUND);
    library.DisposeImageObject(handle);
    library.End();
}
