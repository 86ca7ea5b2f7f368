// The built bundle as clients meet it: found by identifier in the plug-ins folder, loaded, its
// exports looked up by name; nothing but the exports is visible.
#include <gtest/gtest.h>

#include "CameraFiles.h"
#include "bundle/Bundle.h"
#include "qlParse.h"
#include "support/ClientStreams.h"

using namespace qltest;

namespace {

// Each test gets its own fixture object, so the bundle is found and loaded anew for every test.
class ParselibBundle : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The search takes the folder that holds bundles, hence the step up from the bundle's own
        // directory.
        const std::string plugIns = std::string(PARSELIB_BUNDLE_DIR) + "/..";
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can use bundle_
        // without checking it again.
        ASSERT_EQ(platform::Bundle::OpenByIdentifier(plugIns, "com.orvan.parselib", bundle_), 0);
        ASSERT_EQ(bundle_.Load(), 0) << bundle_.LastError();
    }
    void* function(const char* name) { return bundle_.GetFunction(name); }
    platform::Bundle bundle_;
};

TEST_F(ParselibBundle, InfoNamesTheBundle)
{
    EXPECT_EQ(bundle_.Info().executable, "parselib.so");
}

TEST_F(ParselibBundle, ParsesAHeapFileThroughTheExportLookedUpByName)
{
    using Parse = decltype(&QLParseThumbnailFileStreamEx2);
    // The pointer type comes from the header's declaration through decltype, which does not
    // evaluate the name. The call therefore goes through the address found in the loaded bundle,
    // and a changed signature in the header changes the type here too.
    auto parse = reinterpret_cast<Parse>(function("QLParseThumbnailFileStreamEx2"));
    ASSERT_NE(parse, nullptr);
    MemoryFile file(minimalKmdrFile());
    MemoryFile out3;
    qlBaseFullViewProperties full{};
    qlBasePictureProperties picture{};
    // Outputs that are not wanted are passed as null; only the two property records and the last
    // stream are filled and checked.
    ASSERT_EQ(parse(file.stream(), 0, nullptr, &full, nullptr, &picture, nullptr, nullptr, nullptr, out3.stream(),
                    nullptr),
              0);
    EXPECT_STREQ(full.view.modelName, CameraFileValues::kModel);
    EXPECT_EQ(+picture.fileNumber, 1234567u);
    EXPECT_FALSE(runtimeRecords(out3.data()).empty());
}

TEST_F(ParselibBundle, ExportsTheImageHandlingLibrarysNamesAndNothingInside)
{
    // EXPECT and not ASSERT, so one run lists every missing name.
    for (const char* name : {"QLParseThumbnailFileStreamEx2", "qlParseGetLCDDataFromTiffRAW", "qlParseFreeExifBuffer",
                             "qlParseHeapObject", "qlParseFreeHeapObject", "QLParseGetRttIDLatest"})
        EXPECT_NE(function(name), nullptr) << name;
    // These internal helpers must stay hidden: the lookup has to give null for them even though
    // the bundle is loaded.
    for (const char* name : {"qlAllocMem", "qlFreeMem", "qlMapStatus", "qlDetectFile", "qlBufReaderRead"})
        EXPECT_EQ(function(name), nullptr) << name;
}

TEST_F(ParselibBundle, ExportsWhatTheWriterAndRawModuleClientsLookUp)
{
    // Names are looked up exactly as spelled, leading underscore included.
    for (const char* name :
         {"QLParseReplaceProperties2", "QLParseReplaceProperties", "QLParseReplaceSingleProperty",
          "_GetHeapRecordEntryPtr", "qlParseGetExifPropBufferWithReplace", "qlParseExifJpegMakeImageProperty",
          "QLParseJpegCheck", "QLParseGetSOFData", "QLParseHasOrvanOptionalData", "qlParseGetVK2BaseInfo",
          "qlParseVK2Property", "QLParseSoundProperties", "QLEstimateSoundProperties", "QLParseGetWAVEInfo"})
        EXPECT_NE(function(name), nullptr) << name;
}

}  // namespace
