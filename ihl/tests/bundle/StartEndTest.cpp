// Starting and ending the library in a folder laid out like the application's plug-ins, and the
// client's table of entry points.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "LibraryFolder.h"

namespace {

using ihltest::Double;
using ihltest::LibraryFolder;

// Checks that starts and ends are counted, which bundles a start binds, and which words of the
// entry table a client gets. Binding is watched from outside: the init counts of the develop
// doubles show whether those were bound, and jpegCheck() shows it for the first line's parse
// library, which answers with this status where a test scripts it. Start() returns 0 even when it
// binds little or nothing, so its status alone proves nothing about the bundles. Folder changes
// must be made before Start(), which is when bundles are looked up.
constexpr int32_t kCheckStatus = 0x04000123;

// Whether the first line's parse library is bound: the JPEG check reaches it, or finds its slot
// empty.
int32_t jpegCheck(LibraryFolder& folder)
{
    ihltest::Library& ihl = folder.Ihl();
    ihltest::Stream file(ihl, {0xFF, 0xD8, 0xFF});
    uintptr_t handle = 0;
    // Creating an image succeeds even before the library is started, so a missing binding shows up
    // in the check and not here.
    EXPECT_EQ(ihl.CreateImageObject(file.get(), nullptr, &handle), 0);
    uint16_t result = 0;
    const int32_t status = ihl.JpegCheck(handle, 0, 0, &result);
    ihl.DisposeImageObject(handle);
    return status;
}

}  // namespace

TEST(LibraryStart, CountsStartsAndBindsOnlyOnTheFirst)
{
    LibraryFolder folder(LibraryFolder::Everything());
    ASSERT_TRUE(folder.Load());
    ihltest::Library& ihl = folder.Ihl();
    const Double parse = folder.DoubleOf("dbl_parselib");
    const Double develop = folder.DoubleOf("dbl_devlibA");
    const Double developB = folder.DoubleOf("dbl_devlibB");
    parse.SetStatus("QLParseJpegCheck", kCheckStatus);

    EXPECT_EQ(jpegCheck(folder), IHL_ERR_NOT_BOUND) << "not started";
    EXPECT_EQ(ihl.Start(), 0);
    EXPECT_EQ(ihl.Start(), 0);
    EXPECT_EQ(develop.CallCount("devlibA_Init"), 1u);
    // The second line's develop library exports its init under the same name, so both doubles are
    // asked for devlibA_Init.
    EXPECT_EQ(developB.CallCount("devlibA_Init"), 1u);
    EXPECT_EQ(jpegCheck(folder), kCheckStatus);

    EXPECT_EQ(ihl.End(), 0);
    EXPECT_EQ(jpegCheck(folder), kCheckStatus) << "one start is still open";
    EXPECT_EQ(ihl.End(), 0);
    EXPECT_EQ(jpegCheck(folder), IHL_ERR_NOT_BOUND) << "the last end clears the tables";
    // The count stays at 0 and does not drop below it. Otherwise the start that follows would not
    // count as the first and would bind nothing.
    EXPECT_EQ(ihl.End(), 0) << "an end too many does nothing";
    EXPECT_EQ(jpegCheck(folder), IHL_ERR_NOT_BOUND);

    // A later first start finds and binds everything again, inits included.
    EXPECT_EQ(ihl.Start(), 0);
    EXPECT_EQ(develop.CallCount("devlibA_Init"), 2u);
    EXPECT_EQ(jpegCheck(folder), kCheckStatus);
    EXPECT_EQ(ihl.End(), 0);
}

TEST(LibraryStart, StartWithPathAndVersionsAreNotSupported)
{
    LibraryFolder folder({"orvanIHL", "dbl_devlibA"});
    ASSERT_TRUE(folder.Load());
    ihltest::Library& ihl = folder.Ihl();
    EXPECT_EQ(ihl.StartWithPath("/anywhere"), IHL_ERR_NOT_SUPPORTED);
    // The folder does hold a develop library, so a count of 0 shows that the refused start bound
    // nothing.
    EXPECT_EQ(folder.DoubleOf("dbl_devlibA").CallCount("devlibA_Init"), 0u);
    EXPECT_EQ(ihl.End(), 0) << "the count was not raised";
    uint32_t count = 77;
    EXPECT_EQ(ihl.GetDllsVersion(nullptr, &count), 1);
    // The call answers 1 and leaves the caller's count as it was, so the count must not be relied
    // on afterwards.
    EXPECT_EQ(count, 77u);
}

TEST(LibraryStart, AFolderWithOnlyTheSecondLineDevelopLibrary)
{
    LibraryFolder folder({"orvanIHL", "dbl_devlibB"});
    ASSERT_TRUE(folder.Load());
    ASSERT_EQ(folder.Ihl().Start(), 0);
    EXPECT_EQ(folder.DoubleOf("dbl_devlibB").CallCount("devlibA_Init"), 1u);
    // The start succeeds with part of the libraries, and calls that need an absent one report that
    // it is not bound.
    EXPECT_EQ(jpegCheck(folder), IHL_ERR_NOT_BOUND);
    folder.Ihl().End();
}

TEST(LibraryStart, BindsNothingFromAFolderOthersMayWrite)
{
    LibraryFolder folder(LibraryFolder::Everything());
    ASSERT_TRUE(folder.Load());
    // Changed after Load(), so the library itself is already in memory and only the search made by
    // Start() meets the open folder.
    chmod(folder.PlugIns().c_str(), 0777);
    ASSERT_EQ(folder.Ihl().Start(), 0);
    EXPECT_EQ(folder.DoubleOf("dbl_devlibA").CallCount("devlibA_Init"), 0u);
    // The parse library is present in the folder, yet its slot stays empty and the start still
    // reports success.
    EXPECT_EQ(jpegCheck(folder), IHL_ERR_NOT_BOUND);
    folder.Ihl().End();
    chmod(folder.PlugIns().c_str(), 0755);
}

TEST(LibraryStart, SkipsBundlesOthersMayChangeOrThatLieElsewhere)
{
    namespace fs = std::filesystem;
    LibraryFolder folder({"orvanIHL", "dbl_devlibB"});
    // This folder is not loaded; it only supplies real bundles for the links below to point to.
    LibraryFolder elsewhere({"dbl_parselib", "dbl_devlibA"});
    ASSERT_TRUE(folder.Load());
    // The folder keeps its permissions here: a writable executable inside a bundle is enough for
    // that bundle to be skipped.
    chmod((folder.BundlePath("dbl_devlibB") + "/dbl_devlibB.so").c_str(), 0777);
    // A link inside the plug-in folder does not make a bundle part of it; what counts is where the
    // bundle really lies.
    fs::create_directory_symlink(elsewhere.BundlePath("dbl_devlibA"), folder.BundlePath("linkedA"));
    fs::create_directory_symlink(elsewhere.BundlePath("dbl_parselib"), folder.BundlePath("linkedParse"));

    ASSERT_EQ(folder.Ihl().Start(), 0);
    EXPECT_EQ(folder.DoubleOf("dbl_devlibB").CallCount("devlibA_Init"), 0u);
    EXPECT_EQ(elsewhere.DoubleOf("dbl_devlibA").CallCount("devlibA_Init"), 0u);
    EXPECT_EQ(jpegCheck(folder), IHL_ERR_NOT_BOUND);
    folder.Ihl().End();
}

TEST(LibraryStart, BindsNothingWhenItsOwnBundleCarriesAnotherIdentifier)
{
    LibraryFolder folder(LibraryFolder::Everything());
    // Written before Load(), and the temporary stream closes at the end of the statement, so the
    // new identifier is on disk when the library reads it.
    std::ofstream(folder.BundlePath("orvanIHL") + "/Info") << "identifier=com.example.other\nexecutable=orvanIHL.so\n";
    ASSERT_TRUE(folder.Load());
    EXPECT_EQ(folder.Ihl().Start(), 0);
    EXPECT_EQ(folder.DoubleOf("dbl_devlibA").CallCount("devlibA_Init"), 0u);
    folder.Ihl().End();
}

TEST(EntryTable, VersionDecidesWhichWordsAreWritten)
{
    LibraryFolder folder({"orvanIHL"});
    ASSERT_TRUE(folder.Load());
    platform::Bundle library;
    ASSERT_EQ(platform::Bundle::OpenAtPath(folder.BundlePath("orvanIHL"), library), 0);

    uint32_t size = 0;
    EXPECT_EQ(folder.Ihl().GetTableSize(&size), 0);
    EXPECT_EQ(size, IHLFNC_TABLE_WORDS * sizeof(uintptr_t));
    EXPECT_EQ(folder.Ihl().GetTableSize(nullptr), IHL_ERR_NULL_POINTER);
    EXPECT_EQ(folder.Ihl().GetTable(nullptr), IHL_ERR_NULL_POINTER);

    // Marks the words before the call, so that one left alone can be told from one written, even
    // if it was written as 0.
    constexpr uintptr_t kUntouched = 0xC1E27;
    auto written = [&](uintptr_t version) {
        IHLFNC_TABLE table;
        for (uintptr_t& word : table.word)
            word = kUntouched;
        // The caller puts the version it knows in word 0. The library reads it and leaves it as it
        // is.
        table.word[0] = version;
        EXPECT_EQ(folder.Ihl().GetTable(&table), 0);
        EXPECT_EQ(table.word[0], version);
        std::vector<int> words;
        for (int i = 1; i < IHLFNC_TABLE_WORDS; ++i)
            if (table.word[i] != kUntouched)
                words.push_back(i);
        return std::make_pair(words, table);
    };
    // Both ends of a span are included, so {71, 73} stands for 71, 72 and 73.
    auto range = [](std::initializer_list<std::pair<int, int>> spans) {
        std::vector<int> words;
        for (auto [first, last] : spans)
            for (int i = first; i <= last; ++i)
                words.push_back(i);
        return words;
    };
    EXPECT_EQ(written(0).first, range({{1, 45}}));
    EXPECT_EQ(written(1).first, range({{1, 45}}));
    EXPECT_EQ(written(2).first, range({{1, 61}}));
    // Words 65 to 70 are written for none of the versions tried here, so a client has to expect a
    // gap before 71.
    EXPECT_EQ(written(7).first, range({{1, 64}, {71, 73}}));
    EXPECT_EQ(written(8).first, range({{1, 64}, {71, 74}}));
    EXPECT_EQ(written(14).first, range({{1, 64}, {71, 81}}));
    // A version above the highest known gets the same words as 14, and nothing is written beyond
    // word 81.
    EXPECT_EQ(written(UINTPTR_MAX).first, range({{1, 64}, {71, 81}}));

    // Every word is what a client looking the export up by name gets.
    const IHLFNC_TABLE table = written(14).second;
    EXPECT_EQ(table.word[1], reinterpret_cast<uintptr_t>(library.GetFunction("IHL_StartImageHandlingLibrary")));
    EXPECT_EQ(table.word[8], reinterpret_cast<uintptr_t>(library.GetFunction("IHL_GetProperty")));
    EXPECT_EQ(table.word[75], reinterpret_cast<uintptr_t>(library.GetFunction("IHL_GetVanishPropInfo")));
    EXPECT_EQ(table.word[80], reinterpret_cast<uintptr_t>(library.GetFunction("IHL_SetProperty")));
    // Compared with 0 and not with an export looked up by name, as was done for the words above.
    EXPECT_NE(table.word[31], 0u) << "the client streams' exports are the library's too";
    // The library exports every entry of the table: no word a version reaches stays empty.
    for (int word : range({{1, 64}, {71, 81}}))
        EXPECT_NE(table.word[word], 0u) << "word " << word;
}
