// RAW objects made from heap files of every routed model, through the real parse library, and
// refused for what is not a RAW file of a known camera.
#include <gtest/gtest.h>

#include "CameraFiles.h"
#include "DevRawObject.h"
#include "FolderSuite.h"
#include "PlugInFolder.h"
#include "RawFixtures.h"
#include "devlibA.h"

namespace devtest {
namespace {

using CreateFn = int32_t (*)(qllStream*, qlDevRAWHandle*);
using PluralFn = int32_t (*)(uint32_t, qlDevRAWHandle*);
using ObjectFn = int32_t (*)(qlDevRAWHandle);

// Creates RAW objects through the exports and looks inside them. The fixture owns the stream
// because an object keeps a pointer to its source, so the stream has to live as long as the object
// does.
class RawObjects : public FolderSuite<RawObjects> {
protected:
    int32_t Create(const qltest::Bytes& bytes, qlDevRAWHandle& raw)
    {
        // Replaces the stream of the previous call and destroys it, so an object made earlier has
        // to be disposed of before the next Create.
        m_file = std::make_unique<MemStream>(bytes);
        raw = nullptr;
        return s_folder->Function<CreateFn>("QLDevelopCreateRAWObject")(m_file->get(), &raw);
    }
    int32_t Dispose(qlDevRAWHandle raw) { return s_folder->Function<ObjectFn>("QLDevelopDisposeRAWObject")(raw); }
    // Views the opaque handle as the library's own structure. There is no null check, so call it
    // only after a creation that succeeded, and before the object is disposed of.
    static const devlib::qlDevT_RAWObject& Inside(qlDevRAWHandle raw)
    {
        return *reinterpret_cast<const devlib::qlDevT_RAWObject*>(raw);
    }

    std::unique_ptr<MemStream> m_file;
};


// One expected route: the model id in the file, the module that must be called, and the family and
// table index that the object must record.
struct Routed {
    uint32_t modelId;
    const char* module;
    uint32_t family;
    uint32_t index;
};

TEST_F(RawObjects, EveryRoutedModelReachesItsModule)
{
    // Models may share a module, and modules may share an index: rawmodP03 and rawmodP04 both use
    // index 2 of family 1. The module's name need not follow the id either, as 0x01380000 goes to
    // rawmod140.
    const Routed routes[] = {
        {0x04040000, "rawmodP01", 1, 0}, {0x03010000, "rawmodP01", 1, 0}, {0x01100000, "rawmodP02", 1, 1},
        {0x01110000, "rawmodP02", 1, 1}, {0x01120000, "rawmodP02", 1, 1}, {0x01190000, "rawmodP03", 1, 2},
        {0x01210000, "rawmodP03", 1, 2}, {0x01310000, "rawmodP04", 1, 2}, {0x01290000, "rawmodP04", 1, 2},
        {0x01370000, "rawmod137", 0, 0}, {0x01390000, "rawmod139", 0, 0}, {0x01380000, "rawmod140", 0, 0},
        {0x01400000, "rawmod140", 0, 0}, {0x02230000, "rawmod223", 0, 1},
    };
    for (const Routed& r : routes) {
        SCOPED_TRACE(testing::Message() << std::hex << r.modelId);
        ModuleScript module = s_folder->Module(r.module);
        // Several models in the table share a module, so the counts have to start again for each
        // one if exactly one create and one dispose are to be expected.
        module.Reset();
        qlDevRAWHandle raw = nullptr;
        ASSERT_EQ(Create(HeapRawFile({.modelId = r.modelId}), raw), 0);
        EXPECT_EQ(module.Calls(ModuleScript::kCreate), 1u);
        EXPECT_EQ(Inside(raw).info.modelId, r.modelId);
        EXPECT_EQ(Inside(raw).info.family, r.family);
        EXPECT_EQ(Inside(raw).info.tableIndex, r.index);
        // An object made from a file starts with its edit and reflected sets equal byte for byte.
        // Plural objects, tested below, start with sets that differ.
        EXPECT_EQ(0, std::memcmp(Inside(raw).edit.bytes, Inside(raw).reflected.bytes, devlib::kParamSetSize));
        EXPECT_EQ(Dispose(raw), 0);
        EXPECT_EQ(module.Calls(ModuleScript::kDispose), 1u);
    }
}

TEST_F(RawObjects, RefusesWhatIsNotARawFileOfAKnownCamera)
{
    struct Case {
        const char* what;
        qltest::Bytes bytes;
        int32_t status;
    } cases[] = {
        {"unrouted model", HeapRawFile({.modelId = 0x01500000}), 0x05000007},
        {"another maker", HeapRawFile({.model = "Other Cam 1"}), 0x0500002D},
        {"a JPEG of the maker", qltest::jfifExifJpeg(), 0x05000007},
        {"preview too wide", HeapRawFile({.previewWidth = 12000, .previewHeight = 480}), 0x0500002D},
        {"not 10 bits a pixel", HeapRawFile({.bitsPerPixel = 2.5f}), 0x0500002D},
        {"12-bit samples", HeapRawFile({.componentDepth = 12}), 0x0500002D},
    };
    // Apart from the JPEG, each file departs from the accepted default in a single fact, so the
    // status belongs to that fact. The statuses are 0x05000000 plus a small code: 7, or 45 as
    // 0x2D.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        qlDevRAWHandle raw = reinterpret_cast<qlDevRAWHandle>(1);
        EXPECT_EQ(Create(c.bytes, raw), c.status);
        EXPECT_EQ(raw, nullptr);
    }
}

TEST_F(RawObjects, NullArgumentsAndModuleRefusals)
{
    auto create = s_folder->Function<CreateFn>("QLDevelopCreateRAWObject");
    // The default facts carry model 0x01400000, which is why the module scripted below is
    // rawmod140.
    MemStream file(HeapRawFile({}));
    qlDevRAWHandle raw = reinterpret_cast<qlDevRAWHandle>(1);
    EXPECT_EQ(create(nullptr, &raw), 0x05000062);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(create(file.get(), nullptr), 0x05000062);
    ModuleScript module = s_folder->Module("rawmod140");
    module.Reset();
    // 45 is 0x2D, so with the library's prefix it would read 0x0500002D, like the refusals in the
    // test above. The bare 45 shows that a module's status passes through unchanged.
    module.SetCreateStatus(45);
    EXPECT_EQ(create(file.get(), &raw), 45) << "the module's own status, unprefixed";
    module.Reset();
    EXPECT_EQ(Dispose(nullptr), 0x05000061);
}

TEST_F(RawObjects, Ec223TakesItsFixedSizes)
{
    qlDevRAWHandle raw = nullptr;
    // The file itself says 640 x 480 and has no preview size record, so the 4000 x 3000 view and
    // the 1600 x 1200 preview can only come from the model.
    ASSERT_EQ(Create(HeapRawFile({.modelId = 0x02230000}), raw), 0);
    const auto& f = Inside(raw).info.fullView;
    EXPECT_EQ(f.view.width, 4000);
    EXPECT_EQ(f.storedHeight, 3000);
    int32_t w = 0, h = 0;
    devlib::PreviewSize(Inside(raw), w, h);
    EXPECT_EQ(w, 1600);
    EXPECT_EQ(h, 1200);
    EXPECT_EQ(Inside(raw).info.view.width, 160);
    Dispose(raw);
}

TEST_F(RawObjects, PreviewSizeComesFromTheFileOrDefaultsToVga)
{
    qlDevRAWHandle raw = nullptr;
    ASSERT_EQ(Create(HeapRawFile({.previewWidth = 1024, .previewHeight = 768}), raw), 0);
    int32_t w = 0, h = 0;
    devlib::PreviewSize(Inside(raw), w, h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    // Disposed of here because the next Create destroys the stream that this object reads from.
    Dispose(raw);
    ASSERT_EQ(Create(HeapRawFile({}), raw), 0);
    devlib::PreviewSize(Inside(raw), w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    Dispose(raw);
}

TEST_F(RawObjects, UnfocusAndReplaceStreamReachTheModule)
{
    ModuleScript module = s_folder->Module("rawmodP03");
    module.Reset();
    qlDevRAWHandle raw = nullptr;
    ASSERT_EQ(Create(HeapRawFile({.modelId = 0x01210000}), raw), 0);
    EXPECT_EQ(s_folder->Function<ObjectFn>("QLDevelopUnFocusRAWObject")(raw), 0);
    // Becomes the object's source further down, so it has to outlive the object; the Dispose at
    // the end of the test sees to that.
    MemStream other;
    auto replace = s_folder->Function<int32_t (*)(qlDevRAWHandle, qllStream*)>("QLDevelopReplaceStreamOfRAW");
    // Refused by the export itself: the module's replace count is still 1 after both calls.
    EXPECT_EQ(replace(raw, nullptr), 0x05000062);
    EXPECT_EQ(replace(raw, other.get()), 0);
    EXPECT_EQ(Inside(raw).source, other.get());
    EXPECT_EQ(module.Calls(ModuleScript::kUnFocus), 1u);
    EXPECT_EQ(module.Calls(ModuleScript::kReplace), 1u);
    Dispose(raw);
}

TEST_F(RawObjects, PluralObjectsHoldDefaultsAndDisposeWithTheModulesAnswer)
{
    auto plural = s_folder->Function<PluralFn>("QLDevelopCreatePluralRAWObject");
    qlDevRAWHandle raw = nullptr;
    EXPECT_EQ(plural(0, &raw), 0x05000060);
    // The same unrouted model gives a bare 7 here, where creation from a file gives 0x05000007.
    EXPECT_EQ(plural(0x01500000, &raw), 7);
    EXPECT_EQ(plural(0x01390000, nullptr), 0x05000062);
    // A plural object is made from a model id alone, with no stream behind it.
    ASSERT_EQ(plural(0x01390000, &raw), 0);
    const auto& o = Inside(raw);
    EXPECT_EQ(o.plural, 1);
    EXPECT_EQ(o.info.family, 0u);
    EXPECT_EQ(devlib::Get32(o.edit, devlib::ps::kF0WhiteBalance), devlib::kNoValue);
    EXPECT_EQ(devlib::Get32(o.reflected, devlib::ps::kF0WhiteBalance), 0) << "reflected set: model ids only";
    // The id is stored in this field even though the object belongs to family 0.
    EXPECT_EQ(static_cast<uint32_t>(devlib::Get32(o.reflected, devlib::ps::kF1ModelId)), 0x01390000u);
    // Disposal of a valid plural object does not answer 0, unlike that of an object made from a
    // file.
    EXPECT_EQ(Dispose(raw), 0x05000060);
}

}  // namespace
}  // namespace devtest
