// Initialisation binds what lies beside the library, by identifier, and reports what is missing
// only when an operation needs it.
#include <gtest/gtest.h>

#include "DevBinding.h"
#include "PlugInFolder.h"
#include "RawFixtures.h"
#include "devlibA.h"

namespace devtest {
namespace {

using CreateFn = int32_t (*)(qllStream*, qlDevRAWHandle*);
using ObjectFn = int32_t (*)(qlDevRAWHandle);

// The second folder lacks only the codec, and Init answers a plain 10. The object exports in the
// tests below report a missing bundle as the same 10 ORed with 0x05000000.
TEST(Binding, InitReturnsTheCodecsStatusOrMissing)
{
    PlugInFolder everything(PlugInFolder::Everything());
    EXPECT_EQ(everything.Init(), 0);
    PlugInFolder noCodec({"parselib", "rawmod140"});
    EXPECT_EQ(noCodec.Init(), 10);
}

// Opens the codec bundle directly, without Init, and walks the library's own list of slot names. A
// name added to that list therefore fails here until the codec bundle in the test folder exports
// it too.
TEST(Binding, TheCodecAnswersEveryNameTheLibraryBinds)
{
    PlugInFolder folder({"codecA"});
    platform::Bundle codec;
    ASSERT_EQ(platform::Bundle::OpenAtPath(folder.Path() + "/codecA.bundle", codec), 0);
    for (const char* name : devlib::kCodecSlotNames)
        EXPECT_NE(codec.GetFunction(name), nullptr) << name;
}

TEST(Binding, OnlyTheIdentifiedModuleIsLoadedAndCalled)
{
    PlugInFolder folder({"parselib", "codecA", "rawmod140", "rawmod139"});
    ASSERT_EQ(folder.Init(), 0);
    ModuleScript ec140 = folder.Module("rawmod140");
    ModuleScript ec139 = folder.Module("rawmod139");
    // The counters are cleared after Init, so the counts below come from the object calls alone
    // and not from binding.
    ec140.Reset();
    ec139.Reset();
    // Model 0x01390000 belongs to rawmod139, although rawmod140 is present as well and listed
    // first.
    MemStream file(HeapRawFile({.modelId = 0x01390000}));
    qlDevRAWHandle raw = nullptr;
    ASSERT_EQ(folder.Function<CreateFn>("QLDevelopCreateRAWObject")(file.get(), &raw), 0);
    EXPECT_EQ(ec139.Calls(ModuleScript::kCreate), 1u);
    EXPECT_EQ(ec140.Calls(ModuleScript::kCreate), 0u);
    EXPECT_EQ(folder.Function<ObjectFn>("QLDevelopDisposeRAWObject")(raw), 0);
    EXPECT_EQ(ec139.Calls(ModuleScript::kDispose), 1u);
}

// For this model creation succeeds without its module and yields a real handle. The lack shows
// only when a call needs the module, and disposal is such a call.
TEST(Binding, MissingFamily0ModuleLeavesTheObjectWithoutModule)
{
    PlugInFolder folder({"parselib", "codecA"});
    folder.Init();
    MemStream file(HeapRawFile({.modelId = 0x01390000}));
    qlDevRAWHandle raw = nullptr;
    ASSERT_EQ(folder.Function<CreateFn>("QLDevelopCreateRAWObject")(file.get(), &raw), 0);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(folder.Function<ObjectFn>("QLDevelopUnFocusRAWObject")(raw), 0x0500000A);
    auto replace = folder.Function<int32_t (*)(qlDevRAWHandle, qllStream*)>("QLDevelopReplaceStreamOfRAW");
    EXPECT_EQ(replace(raw, file.get()), 0x0500000A);
    EXPECT_EQ(folder.Function<ObjectFn>("QLDevelopDisposeRAWObject")(raw), 0x0500000A);
}

// Unlike the model in the test above, this one cannot be created at all without its module.
TEST(Binding, MissingFamily1ModuleRefusesCreation)
{
    PlugInFolder folder({"parselib", "codecA"});
    folder.Init();
    MemStream file(HeapRawFile({.modelId = 0x01190000}));
    // The handle starts as a non-null dummy, so the null check below proves that the failing
    // export cleared it.
    qlDevRAWHandle raw = reinterpret_cast<qlDevRAWHandle>(1);
    EXPECT_EQ(folder.Function<CreateFn>("QLDevelopCreateRAWObject")(file.get(), &raw), 0x0500000A);
    EXPECT_EQ(raw, nullptr);
}

// The codec and a RAW module are both present, so the missing status can only come from the parse
// library.
TEST(Binding, WithoutTheParseLibraryCreationReportsMissing)
{
    PlugInFolder folder({"codecA", "rawmod140"});
    // Init's status is not checked, as the test is about what creation reports afterwards.
    folder.Init();
    MemStream file(HeapRawFile({}));
    qlDevRAWHandle raw = nullptr;
    EXPECT_EQ(folder.Function<CreateFn>("QLDevelopCreateRAWObject")(file.get(), &raw), 0x0500000A);
}

TEST(Binding, TheFirstOfTwoBundlesWithOneIdentifierIsBound)
{
    PlugInFolder folder({"parselib", "codecA"});
    // Both copies say com.orvan.rawmod140; the listing puts "a_" first.
    folder.AddCopy("rawmod140", "a_first");
    folder.AddCopy("rawmod140", "z_second");
    folder.Init();
    // The copies share an identifier, so the test tells them apart by the names they were added
    // under.
    ModuleScript first = folder.Module("a_first");
    ModuleScript second = folder.Module("z_second");
    first.Reset();
    second.Reset();
    MemStream file(HeapRawFile({}));
    qlDevRAWHandle raw = nullptr;
    ASSERT_EQ(folder.Function<CreateFn>("QLDevelopCreateRAWObject")(file.get(), &raw), 0);
    EXPECT_EQ(first.Calls(ModuleScript::kCreate), 1u);
    EXPECT_EQ(second.Calls(ModuleScript::kCreate), 0u);
    folder.Function<ObjectFn>("QLDevelopDisposeRAWObject")(raw);
}

}  // namespace
}  // namespace devtest
