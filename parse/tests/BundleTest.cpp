// The built bundle as clients meet it: found by its Info file, loaded with dlopen, its exports
// looked up by name; nothing but the exports is visible.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <fstream>
#include <sstream>

#include "CameraFiles.h"
#include "qlParse.h"
#include "support/ClientStreams.h"

using namespace qltest;

namespace {

class ParselibBundle : public ::testing::Test {
protected:
    void SetUp() override
    {
        handle_ = dlopen(PARSELIB_BUNDLE_DIR "/parselib.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
    }
    void TearDown() override
    {
        if (handle_)
            dlclose(handle_);
    }
    void* handle_ = nullptr;
};

TEST_F(ParselibBundle, InfoNamesTheBundle)
{
    std::ifstream info(PARSELIB_BUNDLE_DIR "/Info");
    std::stringstream text;
    text << info.rdbuf();
    EXPECT_NE(text.str().find("identifier=com.orvan.parselib"), std::string::npos);
    EXPECT_NE(text.str().find("executable=parselib.so"), std::string::npos);
}

TEST_F(ParselibBundle, ParsesAHeapFileThroughTheExportLookedUpByName)
{
    using Parse = decltype(&QLParseThumbnailFileStreamEx2);
    auto parse = reinterpret_cast<Parse>(dlsym(handle_, "QLParseThumbnailFileStreamEx2"));
    ASSERT_NE(parse, nullptr);
    MemoryFile file(minimalKmdrFile());
    MemoryFile out3;
    qlBaseFullViewProperties full{};
    qlBasePictureProperties picture{};
    ASSERT_EQ(parse(file.stream(), 0, nullptr, &full, nullptr, &picture, nullptr, nullptr, nullptr, out3.stream(),
                    nullptr),
              0);
    EXPECT_STREQ(full.view.modelName, CameraFileValues::kModel);
    EXPECT_EQ(picture.fileNumber, 1234567u);
    EXPECT_FALSE(runtimeRecords(out3.data()).empty());
}

TEST_F(ParselibBundle, ExportsTheImageHandlingLibrarysNamesAndNothingInside)
{
    for (const char* name : {"QLParseThumbnailFileStreamEx2", "qlParseGetLCDDataFromTiffRAW", "qlParseFreeExifBuffer",
                             "qlParseHeapObject", "qlParseFreeHeapObject", "QLParseGetRttIDLatest"})
        EXPECT_NE(dlsym(handle_, name), nullptr) << name;
    for (const char* name : {"qlAllocMem", "qlFreeMem", "qlMapStatus", "qlDetectFile", "qlBufReaderRead"})
        EXPECT_EQ(dlsym(handle_, name), nullptr) << name;
}

}  // namespace
