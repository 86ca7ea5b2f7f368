// The start function binds the bundles of its own folder: the parse library and codec first
// (a missing one stops the start with 10), then every RAW module it finds, and starts them.
#include <gtest/gtest.h>

#include <set>

#include "LbPlugInFolder.h"
#include "devlibB.h"

using lbtest::PlugInFolder;

namespace {

constexpr int32_t kMissing = 10;

// The entry point can still be fetched after the failed start and answers the same 10; the zero
// count shows the start ended before reaching the module.
TEST(LbBinding, WithoutParseLibraryEveryParseCallAnswersMissing)
{
    PlugInFolder folder({"codecB", "rawmodT10"});
    EXPECT_EQ(folder.Init(), kMissing);
    auto create = folder.Function<decltype(&QLDevelopCreateRAWObject)>("QLDevelopCreateRAWObject");
    lbtest::MemStream file;
    qlDevBRAWHandle object = nullptr;
    EXPECT_EQ(create(file.get(), &object), kMissing);
    EXPECT_EQ(folder.Module("rawmodT10").Calls(lbtest::StandInModule::kInit), 0u);
}

// The parse library is present here, so it is the codec alone that stops the start.
TEST(LbBinding, WithoutCodecTheModulesStayUnbound)
{
    PlugInFolder folder({"parselibB", "rawmodT10"});
    EXPECT_EQ(folder.Init(), kMissing);
    EXPECT_EQ(folder.Module("rawmodT10").Calls(lbtest::StandInModule::kInit), 0u);
}

TEST(LbBinding, NoModuleStartsWithZero)
{
    PlugInFolder folder({"parselibB", "codecB"});
    EXPECT_EQ(folder.Init(), 0);
}

// T60 is listed first in the folder and 70 still comes back, so list order does not decide the
// result.
TEST(LbBinding, StartResultIsT70sThenT60s)
{
    {
        PlugInFolder folder({"parselibB", "codecB", "started/rawmodT60", "started/rawmodT70"});
        EXPECT_EQ(folder.Init(), 70);
    }
    {
        PlugInFolder folder({"parselibB", "codecB", "started/rawmodT60"});
        EXPECT_EQ(folder.Init(), 60);
    }
}

TEST(LbBinding, OnlyTheFirstNineModulesAreStarted)
{
    PlugInFolder folder(lbtest::Everything());
    EXPECT_EQ(folder.Init(), 0);
    const std::set<std::string> started = {"rawmodT10", "rawmodT2X", "rawmodT31", "rawmodT32", "rawmodT40",
                                           "rawmodT41", "rawmodT50", "rawmodT60", "rawmodT70"};
    // Each count is compared with set membership, so a listed module must be started exactly once
    // and the others not at all. T60 and T70 are among the started ones, yet the result here is 0.
    for (const std::string& m : lbtest::AllModules())
        EXPECT_EQ(folder.Module(m).Calls(lbtest::StandInModule::kInit), started.count(m)) << m;
}

}  // namespace
