// Making and disposing image objects, and the camera line of the image behind one.
#include <gtest/gtest.h>

#include <filesystem>

#include "LibraryFolder.h"

namespace {

using ihltest::Double;
using ihltest::LibraryFolder;
using ihltest::ParseAnswer;

// Starts the library for one test and ends it again, so each test owns one Start and End pair. The
// folder is declared first and therefore destroyed last: End in the destructor body runs while the
// bundle object still exists. The doubles are fetched after loading, from the same folder the
// library came from.
struct Started {
    LibraryFolder folder{LibraryFolder::Everything()};
    ihltest::Library* ihl = nullptr;
    Double parse, parseB, develop, developB;

    Started()
    {
        EXPECT_TRUE(folder.Load());
        ihl = &folder.Ihl();
        EXPECT_EQ(ihl->Start(), 0);
        parse = folder.DoubleOf("dbl_parselib");
        parseB = folder.DoubleOf("dbl_parselibB");
        develop = folder.DoubleOf("dbl_devlibA");
        developB = folder.DoubleOf("dbl_devlibB");
    }
    ~Started() { ihl->End(); }
};

// Counts this process's descriptors through Linux's /proc. The descriptor that reads the directory
// is in the listing too, so compare two results rather than trusting one number.
size_t openFiles()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

}  // namespace

// The two ways of creating an object answer a null result pointer differently:
// IHL_ERR_NULL_POINTER from a stream, IHL_ERR_BAD_ARGUMENT from a file.
TEST(ImageObject, ArgumentsOfCreationAndDisposal)
{
    Started s;
    ihltest::Stream stream(*s.ihl, {1, 2, 3});
    uintptr_t handle = 0;
    EXPECT_EQ(s.ihl->CreateImageObject(stream.get(), nullptr, nullptr), IHL_ERR_NULL_POINTER);
    EXPECT_EQ(s.ihl->CreateImageObject(nullptr, nullptr, &handle), IHL_ERR_NULL_POINTER);
    const FSRef file = ihltest::FileRef(ihltest::WriteTempFile({1, 2, 3}));
    EXPECT_EQ(s.ihl->CreateImageObjectFromFile(&file, nullptr, nullptr), IHL_ERR_BAD_ARGUMENT);
    EXPECT_EQ(s.ihl->CreateImageObjectFromFile(nullptr, nullptr, &handle), IHL_ERR_NULL_POINTER);
    EXPECT_EQ(s.ihl->CreatePluralImageObject(2, &handle), IHL_ERR_NOT_SUPPORTED);

    ASSERT_EQ(s.ihl->CreateImageObject(stream.get(), nullptr, &handle), 0);
    EXPECT_EQ(s.ihl->DisposeImageObject(handle), 0);
    // A handle that is no longer (or never was) an object is refused, not followed.
    EXPECT_EQ(s.ihl->DisposeImageObject(handle), IHL_ERR_NULL_OBJECT);
    EXPECT_EQ(s.ihl->DisposeImageObject(0), IHL_ERR_NULL_OBJECT);
    // The address of a live local is nonzero and readable, yet it is no handle, so a plain null
    // check would not be enough to refuse it.
    EXPECT_EQ(s.ihl->DisposeImageObject(reinterpret_cast<uintptr_t>(&stream)), IHL_ERR_NULL_OBJECT);
    uint32_t size = 0;
    EXPECT_EQ(s.ihl->GetProperty(handle, IHL_PROP_IMAGE_KIND, &size, nullptr), IHL_ERR_NULL_OBJECT);
}

TEST(ImageObject, DisposalAfterTheLastEndStillFreesTheObjectItsStreamsAndItsRawObject)
{
    Started s;
    ParseAnswer::Camera(IHL_KIND_RAW, 3000, 2000, "Orvan Lumo 310").ScriptInto(s.parse);
    // A marker value: the same number must come back as the first argument of the dispose call
    // below.
    s.develop.SetValue("rawObject", 0xCAFE);
    const FSRef file = ihltest::FileRef(ihltest::WriteTempFile(std::vector<uint8_t>(64, 7)));
    // Taken after the temporary file is written and closed, so any difference later comes from the
    // object itself.
    const size_t before = openFiles();
    uintptr_t handle = 0;
    ASSERT_EQ(s.ihl->CreateImageObjectFromFile(&file, nullptr, &handle), 0);
    // A develop parameter makes the RAW object; the parse opened the file.
    ASSERT_EQ(ihltest::ReadProperty(*s.ihl, handle, 0x8038, 8).status, IHL_ERR_NOT_FOUND);
    ASSERT_EQ(s.develop.CallCount("QLDevelopCreateRAWObject"), 1u);

    s.ihl->End();
    EXPECT_EQ(s.ihl->DisposeImageObject(handle), 0);
    EXPECT_EQ(s.develop.CallCount("QLDevelopDisposeRAWObject"), 1u);
    EXPECT_EQ(s.develop.Arguments("QLDevelopDisposeRAWObject").at(0), 0xCAFEu);
    EXPECT_EQ(openFiles(), before);
    // Balances the End above, because the destructor of Started calls End once more.
    s.ihl->Start();
}

TEST(ImageObject, SourceKindOfAFile)
{
    Started s;
    struct Case {
        const char* model;
        int32_t modelId;
        uint32_t kind;
    } cases[] = {
        {"Orvan Veyra 1D", 0, 1},
        {"Orvan Lumo 310", 0, 2},
        {"Orvan Prototype", 0, 2},
        {"Canon EOS 20D", 0, 0},
        {"Canon EOS 20D", 0x01310000, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        ParseAnswer answer = ParseAnswer::Camera(IHL_KIND_CAMERA_JPEG, 640, 480, c.model);
        // Zero means that no model id record is scripted at all, which leaves the name alone to
        // decide. The same Canon name gives kind 0 without an id and kind 2 with 0x01310000.
        if (c.modelId != 0)
            answer.streams[2].Add(IHL_PROP_MODEL_ID, c.modelId);
        answer.ScriptInto(s.parse);
        // Both parse doubles get the same answer, so the result does not depend on which is asked.
        answer.ScriptInto(s.parseB);
        const FSRef file = ihltest::FileRef(ihltest::WriteTempFile({0xFF, 0xD8, 0xFF, 0xE1}));
        // 99 is none of the expected kinds, so an output left unwritten fails the comparison.
        uint32_t kind = 99;
        EXPECT_EQ(s.ihl->GetImageSourceKindFromFile(&file, &kind), 0);
        EXPECT_EQ(kind, c.kind);
    }
    uint32_t kind = 99;
    const FSRef missing = ihltest::FileRef("/nonexistent/file.jpg");
    // A file that cannot be found is no error here: the call answers 0 and sets the kind to 0.
    EXPECT_EQ(s.ihl->GetImageSourceKindFromFile(&missing, &kind), 0);
    EXPECT_EQ(kind, 0u);
    EXPECT_EQ(s.ihl->GetImageSourceKindFromFile(&missing, nullptr), IHL_ERR_NULL_POINTER);
}
