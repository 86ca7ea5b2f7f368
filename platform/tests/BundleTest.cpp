/*
 * Tests how bundles are listed, opened, loaded and searched for functions. Most tests use the toy
 * bundles under kToys, while HandMadeBundles writes its own folders with odd Info files. What is
 * loaded is checked against the dynamic linker through isLoaded, not just against what Bundle
 * reports. Loaded code outlives a Bundle reference and is shared by the tests of one process, so
 * no test here may load toyidle, whose absence several of them check.
 */
#include "bundle/Bundle.h"
#include "ids/qlIdRegistry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <link.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::Bundle;
using platform::kBundleMissing;

const std::string kToys = TOY_BUNDLES_DIR;

using WordFn = const char* (*)();
using CountFn = uint32_t (*)();
using IdentifierFn = int (*)(char*, uint32_t);

// Whether a shared object whose file name is `name` is mapped into the process.
bool isLoaded(const std::string& name)
{
    // The callback is passed as a plain function pointer and so cannot capture; the name and the
    // result travel through the data pointer instead.
    struct Search {
        std::string name;
        bool found = false;
    } search{name};
    dl_iterate_phdr(
        [](dl_phdr_info* object, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            // Only the last path component is compared, so the folder an object was loaded from
            // does not matter.
            if (object->dlpi_name != nullptr && fs::path(object->dlpi_name).filename() == s->name)
                s->found = true;
            // Zero keeps the walk going; any other value would end it.
            return 0;
        },
        &search);
    return search.found;
}

// A folder of hand-made bundles for the cases the build does not produce.
class HandMadeBundles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process ID keeps test processes running at the same time out of each other's
        // folders.
        m_folder = fs::temp_directory_path() / ("bundle-test-" + std::to_string(getpid()));
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // Writes `info` unchanged, so a test controls each byte of the Info file. The stream is a
    // temporary, closed at the end of its statement, so the file is complete before anything reads
    // it.
    void make(const std::string& name, const std::string& info)
    {
        fs::create_directories(m_folder / (name + ".bundle"));
        std::ofstream(m_folder / (name + ".bundle") / "Info") << info;
    }

    std::string folder() const { return m_folder.string(); }

private:
    fs::path m_folder;
};

TEST(BundleLayer, ListingReadsIdentifiersWithoutLoadingCode)
{
    const std::vector<platform::BundleInfo> bundles = platform::ListBundles(kToys);
    // The indexes below need a fixed order, which a directory walk does not promise by itself.
    ASSERT_EQ(bundles.size(), 3u);
    EXPECT_EQ(bundles[0].identifier, "com.orvan.toyalpha");
    EXPECT_EQ(bundles[1].identifier, "com.orvan.toybeta");
    EXPECT_EQ(bundles[2].identifier, "com.orvan.toyidle");
    EXPECT_EQ(bundles[0].executable, "toyalpha.so");
    EXPECT_EQ(bundles[0].folder, kToys + "/toyalpha.bundle");
    EXPECT_FALSE(isLoaded("toyidle.so"));
    EXPECT_TRUE(platform::ListBundles(kToys + "/no-such-folder").empty());
}

TEST(BundleLayer, FoundByIdentifierLoadsOnlyThatBundleAndCallsByName)
{
    Bundle alpha;
    ASSERT_EQ(Bundle::OpenByIdentifier(kToys, "com.orvan.toyalpha", alpha), 0);
    EXPECT_FALSE(alpha.IsLoaded()) << "code is loaded on the first lookup";
    // The first lookup is what loads the code; opening the bundle above did not.
    auto word = reinterpret_cast<WordFn>(alpha.GetFunction("toy_Word"));
    ASSERT_NE(word, nullptr) << alpha.LastError();
    EXPECT_STREQ(word(), "alpha");
    EXPECT_TRUE(isLoaded("toyalpha.so"));
    EXPECT_FALSE(isLoaded("toyidle.so")) << "finding one bundle never loads the others";
    EXPECT_EQ(alpha.ResourcesFolder(), kToys + "/toyalpha.bundle/Resources");
    EXPECT_TRUE(fs::is_directory(alpha.ResourcesFolder()));
}

TEST(BundleLayer, MissingBundlesAndNamesAreAStatusNotACrash)
{
    Bundle none;
    EXPECT_EQ(Bundle::OpenByIdentifier(kToys, "com.orvan.nothing", none), kBundleMissing);
    EXPECT_EQ(Bundle::OpenByName(kToys, "nothing", none), kBundleMissing);
    // A name is not a path: one that climbs out of the folder and back in is refused.
    EXPECT_EQ(Bundle::OpenByName(kToys, "../toybundles/toyalpha", none), kBundleMissing);
    EXPECT_EQ(Bundle::OpenAtPath("", none), kBundleMissing);
    EXPECT_EQ(Bundle::FindLoaded("com.orvan.nothing", none), kBundleMissing);
    // The failed opens above leave `none` unopened, and using it in that state must still give a
    // status or a null pointer.
    EXPECT_EQ(none.Load(), kBundleMissing);
    EXPECT_EQ(none.GetFunction("toy_Word"), nullptr);

    Bundle beta;
    ASSERT_EQ(Bundle::OpenByName(kToys, "toybeta", beta), 0);
    EXPECT_EQ(beta.GetFunction("toy_NoSuchFunction"), nullptr);
    EXPECT_FALSE(beta.LastError().empty());
    EXPECT_EQ(beta.GetFunction("toyInternalWord"), nullptr) << "internal helpers are not exported";
    EXPECT_EQ(beta.GetFunction("qlAllocMem"), nullptr) << "compiled-in helpers are not exported";
    EXPECT_EQ(beta.GetFunction(""), nullptr);
    EXPECT_EQ(beta.GetFunction(nullptr), nullptr);
}

TEST(BundleLayer, BundlesWithTheSameNamesNeverInterpose)
{
    Bundle alpha, beta;
    ASSERT_EQ(Bundle::OpenByName(kToys, "toyalpha", alpha), 0);
    ASSERT_EQ(Bundle::OpenByIdentifier(kToys, "com.orvan.toybeta", beta), 0);
    auto alphaWord = reinterpret_cast<WordFn>(alpha.GetFunction("toy_Word"));
    auto betaWord = reinterpret_cast<WordFn>(beta.GetFunction("toy_Word"));
    ASSERT_TRUE(alphaWord && betaWord);
    // Both bundles export toy_Word. Equal addresses would mean that one bundle's symbol had taken
    // the place of the other's.
    EXPECT_NE(reinterpret_cast<void*>(alphaWord), reinterpret_cast<void*>(betaWord));
    EXPECT_STREQ(alphaWord(), "alpha");
    EXPECT_STREQ(betaWord(), "beta");

    // Each bundle's copy of the handle memory helpers keeps its own blocks.
    auto alphaCount = reinterpret_cast<CountFn>(alpha.GetFunction("toy_AllocateAndCount"));
    auto betaCount = reinterpret_cast<CountFn>(beta.GetFunction("toy_AllocateAndCount"));
    // Counts are compared with a first reading, as code left loaded by another test may already
    // have allocated. If alpha starts at n, its calls give n, n + 1 and, after beta's call, n + 2;
    // with shared blocks the last would be n + 3.
    const uint32_t alphaFirst = alphaCount();
    EXPECT_EQ(alphaCount(), alphaFirst + 1);
    const uint32_t betaFirst = betaCount();
    EXPECT_EQ(alphaCount(), alphaFirst + 2) << "beta's allocation is not alpha's";
    EXPECT_EQ(betaCount(), betaFirst + 1);
}

TEST(BundleLayer, BundleKnowsItsOwnFolderAndIsFoundAmongTheLoaded)
{
    Bundle beta;
    ASSERT_EQ(Bundle::OpenByName(kToys, "toybeta", beta), 0);
    auto identify = reinterpret_cast<IdentifierFn>(beta.GetFunction("toy_OwnIdentifier"));
    ASSERT_NE(identify, nullptr);
    char identifier[64] = {};
    ASSERT_EQ(identify(identifier, sizeof identifier), 0);
    EXPECT_STREQ(identifier, "com.orvan.toybeta");
    // The expected path is made canonical because kToys may hold links or relative parts, which
    // FolderOfCode is expected to resolve.
    EXPECT_EQ(platform::FolderOfCode(beta.GetFunction("toy_Word")), fs::canonical(kToys + "/toybeta.bundle").string());

    Bundle found;
    ASSERT_EQ(Bundle::FindLoaded("com.orvan.toybeta", found), 0);
    EXPECT_TRUE(found.IsLoaded());
    // The same address shows that FindLoaded refers to the code already mapped, not to a second
    // copy.
    EXPECT_EQ(found.GetFunction("toy_Word"), beta.GetFunction("toy_Word"));
    EXPECT_EQ(Bundle::FindLoaded("com.orvan.toyidle", found), kBundleMissing)
        << "a bundle on disk is not a loaded one";
    // The failed search must not have loaded the bundle as a side effect.
    EXPECT_FALSE(isLoaded("toyidle.so"));
}

TEST(BundleLayer, ReleasedReferenceLeavesTheCodeLoaded)
{
    Bundle alpha;
    ASSERT_EQ(Bundle::OpenByName(kToys, "toyalpha", alpha), 0);
    auto word = reinterpret_cast<WordFn>(alpha.GetFunction("toy_Word"));
    // `word` is fetched before the release and called after it, which would fail if releasing the
    // reference unmapped the code.
    alpha.Release();
    EXPECT_FALSE(alpha.IsOpen());
    EXPECT_STREQ(word(), "alpha") << "a looked-up function stays callable";
}

// Unlike the memory helpers, which each bundle keeps for itself, the ID registry must be one for
// the whole process: alpha registers, and both beta and the test program find the same pointer.
TEST(BundleLayer, IdsMeanTheSameMemoryInEveryBundle)
{
    Bundle alpha, beta;
    ASSERT_EQ(Bundle::OpenByName(kToys, "toyalpha", alpha), 0);
    ASSERT_EQ(Bundle::OpenByName(kToys, "toybeta", beta), 0);
    using RegisterFn = uint32_t (*)();
    using LookUpFn = const void* (*)(uint32_t);
    auto registerInAlpha = reinterpret_cast<RegisterFn>(alpha.GetFunction("toy_RegisterWord"));
    auto lookUpInBeta = reinterpret_cast<LookUpFn>(beta.GetFunction("toy_LookUp"));
    ASSERT_TRUE(registerInAlpha && lookUpInBeta);
    const uint32_t id = registerInAlpha();
    // Zero is not a valid ID.
    ASSERT_NE(id, 0u);
    EXPECT_STREQ(static_cast<const char*>(lookUpInBeta(id)), "alpha");
    EXPECT_EQ(qlIdLookup(id), lookUpInBeta(id));
    int local = 0;
    // The other direction: an ID made by the test program is looked up from beta. It is released
    // before `local` goes out of scope, so the registry keeps no dangling pointer.
    const uint32_t mine = qlIdRegister(&local);
    EXPECT_EQ(lookUpInBeta(mine), &local);
    qlIdRelease(mine);
    qlIdRelease(id);
    // A released ID must be gone for the other bundles too, not just for the one that registered
    // it.
    EXPECT_EQ(lookUpInBeta(id), nullptr);
}

// Of the eight entries made here only `spaced` and `nocode` may be listed. The others have an
// executable outside their folder, no identifier, an empty Info file, no Info file, or are not a
// folder at all.
TEST_F(HandMadeBundles, InfoFilesThatLeadOutsideTheirBundleOrSayNothingAreRefused)
{
    make("escape", "identifier=com.orvan.escape\nexecutable=../escape.so\n");
    // This executable exists, so the refusal must come from the absolute path and not from a
    // missing file.
    make("absolute", "identifier=com.orvan.absolute\nexecutable=" + kToys + "/toyalpha.bundle/toyalpha.so\n");
    make("noid", "executable=noid.so\n");
    make("empty", "");
    // Blanks around the key and the value and the carriage returns must be trimmed for the
    // identifier to match below.
    make("spaced", "  identifier = com.orvan.spaced \r\nexecutable=spaced.so\r\n");
    make("nocode", "identifier=com.orvan.nocode\nexecutable=nocode.so\n");
    fs::create_directories(fs::path(folder()) / "noinfo.bundle");
    std::ofstream(fs::path(folder()) / "loose.bundle") << "identifier=com.orvan.loose\n";

    const std::vector<platform::BundleInfo> bundles = platform::ListBundles(folder());
    ASSERT_EQ(bundles.size(), 2u);
    // Listed although nocode.so does not exist: listing reads only the Info file, and the missing
    // code shows up at Load() below.
    EXPECT_EQ(bundles[0].identifier, "com.orvan.nocode");
    EXPECT_EQ(bundles[1].identifier, "com.orvan.spaced");

    Bundle bundle;
    // A bundle left out of the listing cannot be reached by its identifier either.
    EXPECT_EQ(Bundle::OpenByIdentifier(folder(), "com.orvan.escape", bundle), kBundleMissing);
    EXPECT_EQ(Bundle::OpenByIdentifier(folder(), "com.orvan.absolute", bundle), kBundleMissing);
    ASSERT_EQ(Bundle::OpenByIdentifier(folder(), "com.orvan.nocode", bundle), 0);
    EXPECT_EQ(bundle.Load(), kBundleMissing) << "a bundle whose code is missing";
    EXPECT_EQ(bundle.GetFunction("toy_Word"), nullptr);
}

}  // namespace
